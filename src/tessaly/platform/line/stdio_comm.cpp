#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/line/fd_line.hpp"
#include "tessaly/platform/line/line_backends.hpp"

namespace tessaly {
namespace {

constexpr std::int16_t kDriverPresent = 6484;
constexpr std::int16_t kNoDriver = 0;

// Open, and open the right way round: a closed or read-only standard output is no line.
bool OpenFor(int fd, bool reading) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  const int mode = flags & O_ACCMODE;
  return mode == O_RDWR || mode == (reading ? O_RDONLY : O_WRONLY);
}

// A copy above the standard descriptors, so that a closed standard error is
// never taken over by the line.
int Copy(int fd) {
  return fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

class StdioOpener final : public LineOpener {
 public:
  StdioOpener(int in, int out) : in_(in), out_(out) {}

  LineHandle Open(const PortSettings&) override {
    if (!OpenFor(in_, true) || !OpenFor(out_, false)) return LineHandle{-1, -1, kNoDriver};
    const int in = Copy(in_);
    if (in < 0) ThrowErrno("open the line on standard input");
    const int out = Copy(out_);
    if (out < 0) {
      const int err = errno;
      close(in);
      throw PlatformError(err, "open the line on standard output");
    }
    return LineHandle{in, out, kDriverPresent};
  }

 private:
  int in_;
  int out_;
};

}  // namespace

std::unique_ptr<Comm> MakeStdioComm() {
  return MakeFdComm(STDIN_FILENO, STDOUT_FILENO);
}

std::unique_ptr<Comm> MakeFdComm(int in, int out) {
  return MakeFdLine(std::make_unique<StdioOpener>(in, out));
}

}  // namespace tessaly
