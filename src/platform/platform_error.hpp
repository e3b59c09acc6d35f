#pragma once
// Failures of outside operations, carrying the errno and what was being done.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tessaly {

class PlatformError : public std::runtime_error {
 public:
  PlatformError(int errnum, std::string what_failed, std::string path = {});
  int errnum() const { return errnum_; }
  const std::string& path() const { return path_; }

 private:
  int errnum_;
  std::string path_;
};

// Throws PlatformError with the current errno.
[[noreturn]] void ThrowErrno(const std::string& what_failed, const std::string& path = {});

// The door's failure code for an errno (ENOENT 53, EACCES 70, ENOSPC 61, EIO 57 ...).
std::int16_t FailureCodeForErrno(int errnum);

}  // namespace tessaly
