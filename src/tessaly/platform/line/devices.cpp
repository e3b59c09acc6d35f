#include "tessaly/platform/line/devices.hpp"

#include <sys/stat.h>

namespace tessaly {
namespace {

// One device may have several names (/dev/ttyS0 and a link, or a second node
// of the same device): a character device is known by its device number.
bool Same(const struct stat& a, const struct stat& b) {
  if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return true;
  return S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) && a.st_rdev == b.st_rdev;
}

}  // namespace

bool SameDevice(int fd, int other_fd) {
  struct stat first {};
  struct stat second {};
  return fstat(fd, &first) == 0 && fstat(other_fd, &second) == 0 && Same(first, second);
}

bool IsDevice(int fd, const std::string& path) {
  struct stat open_one {};
  struct stat named {};
  return !path.empty() && fstat(fd, &open_one) == 0 && stat(path.c_str(), &named) == 0 &&
         Same(open_one, named);
}

}  // namespace tessaly
