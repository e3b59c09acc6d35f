// Any bytes as an exchange file from another board, read as a packet or as a
// record file: the reader ends, says why when it stops early, and gives only
// cards that pass the checks and that a packet of this door carries back
// unchanged.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_input.hpp"
#include "nexal/cards/exchange/card_checks.hpp"
#include "nexal/cards/exchange/exchange_files.hpp"
#include "nexal/cards/exchange/exchange_reading.hpp"
#include "nexal/cards/store/card_record.hpp"
#include "tessaly/platform/doubles/memory_files.hpp"
#include "tessaly/platform/files/text_files.hpp"

namespace {

using namespace nexal;
using tessaly::fuzzing::Check;

constexpr const char* kFileName = "in.cmp";

// The cards of `bytes` as the reader gives them, and whether it found a problem.
template <typename Each>
bool ReadAll(const std::string& bytes, ExchangeKind kind, Each each) {
  tessaly::MemoryFileSystem files;
  files.SetFile(kFileName, bytes);
  const std::unique_ptr<tessaly::File> file = files.Open(kFileName, tessaly::OpenMode::kRead);
  ExchangeReader reader(*file, kind);
  CardRecord card;
  std::size_t cards = 0;
  while (reader.Next(card)) {
    ++cards;
    // Every card takes at least a record's bytes or a packet's fourteen line ends.
    Check(cards <= bytes.size() / 14);
    Check(CardProblem(card).empty());
    each(card);
  }
  Check(!reader.Next(card));
  return !reader.Problem().empty();
}

void CheckCarriedBack(const CardRecord& card) {
  const std::string packet = tessaly::JoinTextLines(ExchangePacketLines(card));
  int count = 0;
  const bool bad = ReadAll(packet, ExchangeKind::kPacket, [&](const CardRecord& back) {
    ++count;
    Check(EncodeCardRecord(back) == EncodeCardRecord(card));
  });
  Check(!bad && count == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessaly::fuzzing::FuzzInput in(data, size);
  const ExchangeKind kind = in.Between(0, 1) == 0 ? ExchangeKind::kPacket : ExchangeKind::kRecordFile;
  const std::string bytes = in.Rest();
  const bool bad = ReadAll(bytes, kind, CheckCarriedBack);
  if (bytes.empty()) Check(bad);
  return 0;
}
