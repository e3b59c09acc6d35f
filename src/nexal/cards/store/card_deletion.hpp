#pragma once
// The sysop's card deletion, its file work only: the kept cards are copied to
// card.$$$ (emptied first, so nothing of an earlier run survives), flushed and
// renamed over card.dat in one step, all under card.dat's lock. There is never
// a moment without a card file. A deleted card's attached file goes too, when
// its name is a plain file name in the door's folder.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tessaly/platform/files/files.hpp"

namespace nexal {

inline constexpr const char* kDeletionCopyName = "card.$$$";

enum class DeletionOutcome {
  kDeleted,
  kNoSuchRecord,  // the number is outside 1..count: card.dat is left as it was
  kNoCards,       // card.dat is missing (now created empty) or holds no card
};

struct DeletionResult {
  DeletionOutcome outcome = DeletionOutcome::kNoCards;
  std::string removed_attachment;  // the attached file removed, "" when none
};

// The record number a reply gives: the whole part (rounded down) of its leading
// number, 0 when there is none.
std::int64_t DeletionRecordNumber(std::string_view reply);

// Deletes card n; the cards after it move up by one. `between_records`, when
// given, is called before each card is copied; whatever it throws abandons the
// copy (card.dat stays as it was, the copy is removed) and goes on up.
DeletionResult DeleteCardRecord(tessaly::FileSystem& fs, std::int64_t n,
                                const std::function<void()>& between_records = {});

}  // namespace nexal
