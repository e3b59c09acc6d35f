#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/fd_line.hpp"
#include "platform/line_backends.hpp"
#include "platform/platform_error.hpp"

namespace tessaly {
namespace {

constexpr std::int16_t kDriverPresent = 6484;

class HandedOpener final : public LineOpener {
 public:
  explicit HandedOpener(int fd) : fd_(fd) {
    // Programs the door starts (protocol scripts, the sysop's shell) get the
    // line only as their standard streams, never as a stray descriptor.
    const int flags = fcntl(fd_, F_GETFD);
    if (flags >= 0) fcntl(fd_, F_SETFD, flags | FD_CLOEXEC);
  }

  LineHandle Open(const PortSettings& settings) override {
    // A copy above the standard descriptors: closing it leaves the BBS's
    // connection as it is.
    const int fd = fcntl(fd_, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) ThrowErrno("open the handed-over line " + std::to_string(fd_));
    return LineHandle{fd, fd, settings.fossil ? kDriverPresent : settings.irq};
  }

 private:
  int fd_;
};

}  // namespace

std::string HandedLineProblem(int fd, HandedKind kind) {
  const int flags = fd < 0 ? -1 : fcntl(fd, F_GETFL);
  if (flags < 0) return "is not open";
  struct stat info {};
  if (fstat(fd, &info) != 0) return "is not open";
  if (kind == HandedKind::kSocket) {
    if (!S_ISSOCK(info.st_mode)) return "is not a socket";
  } else if (isatty(fd) != 1) {
    return "is not a serial line";
  }
  if ((flags & O_ACCMODE) != O_RDWR) return "is not open for reading and writing";
  return {};
}

std::unique_ptr<Comm> MakeHandedLine(int fd) {
  return MakeFdLine(std::make_unique<HandedOpener>(fd));
}

}  // namespace tessaly
