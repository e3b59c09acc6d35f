#include "tessaly/platform/conventions/platform_error.hpp"

#include <cerrno>
#include <cstring>

namespace tessaly {
namespace {

std::string Describe(int errnum, const std::string& what_failed, const std::string& path) {
  std::string text = "cannot " + what_failed;
  if (!path.empty()) text += " " + path;
  text += ": ";
  text += std::strerror(errnum);
  return text;
}

}  // namespace

PlatformError::PlatformError(int errnum, std::string what_failed, std::string path)
    : std::runtime_error(Describe(errnum, what_failed, path)),
      errnum_(errnum),
      what_failed_(std::move(what_failed)),
      path_(std::move(path)) {}

PlatformError PlatformError::Retold(const std::string& role) const {
  return PlatformError(errnum_, what_failed_ + " " + role, path_);
}

void ThrowErrno(const std::string& what_failed, const std::string& path) {
  const int errnum = errno;  // before anything else can change it
  throw PlatformError(errnum, what_failed, path);
}

std::int16_t FailureCodeForErrno(int errnum) {
  switch (errnum) {
    case EBADF:
      return 52;  // Bad File Number
    case ENOENT:
      return 53;  // File not found
    case EIO:
      return 57;  // Device I/O Error
    case EEXIST:
      return 58;  // File Already Exists
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 61;  // Disk Full
    case ENAMETOOLONG:
      return 64;  // Bad file name
    case ENODEV:
    case ENXIO:
      return 68;  // Device unavailable
    case EACCES:
    case EPERM:
    case EROFS:
      return 70;  // Permission denied
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
    case EMFILE:
    case ENFILE:
      return 75;  // Path/File access error
    case ENOTDIR:
      return 76;  // Path not found
    default:
      return 57;
  }
}

}  // namespace tessaly
