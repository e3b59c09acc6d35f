#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/line/fd_line.hpp"
#include "tessaly/platform/line/line_backends.hpp"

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

// What a socket handed over must be to carry a caller: a stream connected to
// someone. A listening or datagram socket would look like a caller who hung up.
std::string SocketProblem(int fd) {
  int type = 0;
  socklen_t size = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM)
    return "is not a stream socket";
  int listening = 0;
  size = sizeof listening;
  if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening != 0)
    return "is a listening socket, not a connection";
  sockaddr_storage peer{};
  size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
    return "is not a connected socket";
  return {};
}

}  // namespace

std::string HandedLineProblem(int fd, HandedKind kind) {
  const int flags = fd < 0 ? -1 : fcntl(fd, F_GETFL);
  if (flags < 0) return "is not open";
  struct stat info {};
  if (fstat(fd, &info) != 0) return "is not open";
  if (kind == HandedKind::kSocket) {
    if (!S_ISSOCK(info.st_mode)) return "is not a socket";
    if (std::string problem = SocketProblem(fd); !problem.empty()) return problem;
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
