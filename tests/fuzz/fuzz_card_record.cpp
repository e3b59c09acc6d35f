// Any bytes as a card file: the records decode and encode back to the same
// bytes, the card count rounds the length to the nearest record, and a card
// appended to such a file is the next one and reads back as written.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.hpp"
#include "nexal/cards/store/card_file.hpp"
#include "nexal/cards/store/card_record.hpp"
#include "tessaly/platform/doubles/memory_files.hpp"

namespace {

using namespace nexal;
using tessaly::fuzzing::Check;

std::string Padded(const std::string& bytes, std::size_t length) {
  std::string padded = bytes.substr(0, length);
  padded.resize(length, '\0');
  return padded;
}

void CheckCount(std::int64_t byte_length, std::size_t record_length) {
  const auto length = static_cast<std::int64_t>(record_length);
  const std::int64_t count = RecordCount(byte_length, record_length);
  if (byte_length <= 0) {
    Check(count == 0);
    return;
  }
  const std::int64_t off = count * length - byte_length;  // within half a record
  Check(2 * off <= length && -2 * off <= length);
  if (2 * off == length || -2 * off == length) Check(count % 2 == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessaly::fuzzing::FuzzInput in(data, size);
  const int copies = in.Between(0, 3);
  const std::string bytes = in.Rest();

  const CardRecord card = DecodeCardRecord(bytes);
  Check(EncodeCardRecord(card) == Padded(bytes, kCardRecordLength));
  Check(DecodeCardRecord(EncodeCardRecord(card)).Name == card.Name);
  const VisitRecord visit = DecodeVisitRecord(bytes);
  Check(EncodeVisitRecord(visit) == Padded(bytes, kVisitRecordLength));

  // Lengths up to 2^48: far beyond any card file, and no overflow in the check.
  std::int64_t length = 0;
  for (const char c : bytes.substr(0, 6)) length = (length << 8) | static_cast<std::uint8_t>(c);
  for (const std::int64_t n : {length, static_cast<std::int64_t>(bytes.size()), -length}) {
    CheckCount(n, kCardRecordLength);
    CheckCount(n, kVisitRecordLength);
  }

  std::string file;
  for (int i = 0; i < copies; ++i) file += bytes;
  tessaly::MemoryFileSystem files;
  files.SetFile(kCardFileName, file);
  CardFile cards(files);
  const std::int64_t before = cards.Count();
  Check(before == RecordCount(static_cast<std::int64_t>(file.size()), kCardRecordLength));
  for (std::int64_t n = 1; n <= before + 1; ++n) {
    const std::string record = cards.ReadBytes(n);
    Check(record.size() == kCardRecordLength);
    const std::size_t at = static_cast<std::size_t>(n - 1) * kCardRecordLength;
    Check(record == Padded(at < file.size() ? file.substr(at) : std::string(), kCardRecordLength));
  }
  const std::int64_t number = cards.Append(card);
  Check(number == before + 1);
  Check(cards.Count() == before + 1);
  Check(cards.ReadBytes(number) == EncodeCardRecord(card));
  return 0;
}
