#include "nexal/cards/store/card_deletion.hpp"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "nexal/cards/store/attachment_name.hpp"
#include "nexal/cards/store/card_file.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/files/dos_names.hpp"
#include "tessaly/platform/files/files.hpp"
#include "tessaly/platform/files/record_file.hpp"

namespace nexal {
namespace {

using tessaly::FileSystem;

// Removes the file a deleted card had attached. Like DEL, a file that is not
// there, or cannot be removed, is no failure of the deletion.
std::string RemoveAttachment(FileSystem& fs, const std::string& field) {
  const std::optional<std::string> name = AttachmentFileName(field);
  if (!name || !fs.Exists(*name)) return {};
  try {
    fs.Remove(*name);
  } catch (const tessaly::PlatformError&) {
    return {};
  }
  return *name;
}

// card.dat has another hard link (or a new file could not take its owner or
// place): the cards after card n move down one place in the file itself, one
// record write at a time, under the lock. A write that fails puts its record's
// old bytes back, and a deletion killed part way leaves a card twice, never
// one lost. Gives the deleted card's attachment field.
std::string DeleteInPlace(CardFile& cards, std::int64_t n, std::int64_t count,
                          const std::function<void()>& between_records) {
  const std::string deleted_attachment = cards.Read(n).Attachment;
  tessaly::RecordFile records(cards.file(), kCardRecordLength);
  std::int64_t written = n - 1;
  for (std::int64_t i = n + 1; i <= count; ++i) {
    if (between_records) between_records();
    const std::string bytes = cards.ReadBytes(i);
    if (cards.AtEnd()) break;  // a short tail is no card worth keeping
    records.Write(++written, bytes);
  }
  cards.file().SetLength(written * static_cast<std::int64_t>(kCardRecordLength));
  cards.file().Flush();
  return deleted_attachment;
}

}  // namespace

std::int64_t DeletionRecordNumber(std::string_view reply) {
  const double value = std::floor(tessaly::NumericValue(reply));
  // Far beyond any card file, both ways; the limits keep the conversion defined.
  if (value < -1e15) return -1'000'000'000'000'000;
  if (value > 1e15) return 1'000'000'000'000'000;
  return static_cast<std::int64_t>(value);
}

DeletionResult DeleteCardRecord(FileSystem& fs, std::int64_t n,
                                const std::function<void()>& between_records) {
  CardFile cards(fs, kCardFileName);
  // Held until the copy has replaced card.dat: no card is appended to the
  // old file while it is being copied.
  // And taken on the card.dat of that moment: copying a file another deletion
  // has replaced meanwhile would bring its deleted card back.
  const std::unique_ptr<FileLock> lock = cards.LockCurrent();
  const std::int64_t count = cards.Count();
  if (count == 0) return {DeletionOutcome::kNoCards, {}};
  if (n < 1 || n > count) return {DeletionOutcome::kNoSuchRecord, {}};

  std::string deleted_attachment;
  // Through a symbolic link the file it leads to is replaced, and the link stays.
  const tessaly::ReplaceTarget where = fs.WhereToReplace(kCardFileName);
  if (where.in_place) {
    deleted_attachment = DeleteInPlace(cards, n, count, between_records);
    return {DeletionOutcome::kDeleted, RemoveAttachment(fs, deleted_attachment)};
  }
  const std::string& target = where.path;
  const std::string copy_path =
      tessaly::JoinPath(tessaly::SplitPath(target).folder, kDeletionCopyName);
  try {
    std::unique_ptr<tessaly::File> copy = fs.Open(copy_path, tessaly::OpenMode::kReplace);
    tessaly::RecordFile kept(*copy, kCardRecordLength);
    std::int64_t written = 0;
    for (std::int64_t i = 1; i <= count; ++i) {
      if (between_records) between_records();
      const std::string bytes = cards.ReadBytes(i);
      if (i == n) {
        deleted_attachment = DecodeCardRecord(bytes).Attachment;
      } else if (!cards.AtEnd()) {
        kept.Write(++written, bytes);  // a short tail is no card worth keeping
      }
    }
    copy->Flush();
    copy.reset();
    fs.Rename(copy_path, target);
  } catch (...) {
    try {
      if (fs.Exists(copy_path)) fs.Remove(copy_path);
    } catch (...) {
      // The first failure is the one worth reporting.
    }
    throw;
  }
  return {DeletionOutcome::kDeleted, RemoveAttachment(fs, deleted_attachment)};
}

}  // namespace nexal
