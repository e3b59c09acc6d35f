/*
 * Maps 1-based record numbers to byte offsets and moves whole fixed-length records through a File.
 * Reads zero-fill any short read and set the end flag; writes cut or pad the record to the length
 * first.
 */
#include "tessaly/platform/files/record_file.hpp"

#include <limits>
#include <span>
#include <stdexcept>

namespace tessaly {
namespace {

std::int64_t RecordOffset(std::int64_t n, std::size_t length) {
  const auto len = static_cast<std::int64_t>(length);
  // Rejects n below 1 and any n whose record end, n times len, would pass the int64 maximum, so
  // offset plus length cannot overflow.
  if (n < 1 || n - 1 > std::numeric_limits<std::int64_t>::max() / len - 1) {
    throw std::out_of_range("record number " + std::to_string(n) + " is out of range");
  }
  // For example, n 3 with length 10 gives offset 20.
  return (n - 1) * len;
}

}  // namespace

RecordFile::RecordFile(File& file, std::size_t record_length)
    : file_(file), length_(record_length) {
  // A zero length would make RecordOffset divide by zero.
  if (length_ == 0 ||
      length_ > static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max())) {
    throw std::invalid_argument("record length must be at least 1");
  }
}

std::string RecordFile::Read(std::int64_t n) {
  const std::int64_t offset = RecordOffset(n, length_);
  std::string record(length_, '\0');
  const std::size_t got =
      file_.ReadAt(offset, {reinterpret_cast<std::uint8_t*>(record.data()), record.size()});
  // Set again on every read, so it reflects only the latest one.
  at_end_ = got < length_;  // the rest of `record` stays zero
  return record;
}

void RecordFile::Write(std::int64_t n, const std::string& record) {
  const std::int64_t offset = RecordOffset(n, length_);
  const std::string fitted = Fit(record);
  file_.WriteAt(offset, {reinterpret_cast<const std::uint8_t*>(fitted.data()), fitted.size()});
}

std::string RecordFile::Fit(const std::string& record) const {
  // With length 4, "abcdef" becomes "abcd" and "ab" becomes "ab" plus two zero bytes.
  std::string fitted = record.substr(0, length_);
  fitted.resize(length_, '\0');
  return fitted;
}

}  // namespace tessaly
