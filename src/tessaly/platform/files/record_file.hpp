#pragma once
// A file of fixed-length records numbered from 1. A read past the end fills
// the missing bytes with zeros and raises the end flag.

#include <cstdint>
#include <string>

#include "tessaly/platform/files/files.hpp"

namespace tessaly {

class RecordFile {
 public:
  RecordFile(File& file, std::size_t record_length);

  std::size_t record_length() const { return length_; }
  std::int64_t ByteSize() { return file_.Size(); }
  // Reads record n (n >= 1). Bytes past the end of the file come back as zeros.
  std::string Read(std::int64_t n);
  // True when the last read did not fill a whole record; false before any read.
  bool AtEnd() const { return at_end_; }
  // Writes a record (cut or zero-filled to the record length) at number n.
  void Write(std::int64_t n, const std::string& record);
 private:
  std::string Fit(const std::string& record) const;
  File& file_;
  std::size_t length_;
  bool at_end_ = false;
};

}  // namespace tessaly
