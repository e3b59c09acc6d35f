#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/line/fd_line.hpp"
#include "tessaly/platform/line/line_backends.hpp"

namespace tessaly {
namespace {

constexpr std::int16_t kDriverPresent = 6484;

class SerialOpener final : public LineOpener {
 public:
  explicit SerialOpener(const Environment& environment) : environment_(environment) {}

  LineHandle Open(const PortSettings& settings) override {
    const std::string what = "open the device of COM" + std::to_string(settings.port);
    const std::string device = SerialDevicePath(environment_, settings.port);
    if (device.empty()) throw PlatformError(ENODEV, what);
    // Never our controlling terminal; O_NONBLOCK also keeps the open from
    // waiting for DCD on a port without CLOCAL.
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) ThrowErrno(what, device);
    // Asked as a driver, the port answers as a present driver would; a
    // direct open hands back the interrupt line it was given.
    return LineHandle{fd, fd, settings.fossil ? kDriverPresent : settings.irq};
  }

 private:
  const Environment& environment_;
};

}  // namespace

std::string SerialDevicePath(const Environment& environment, int port) {
  if (port < 1) return {};
  const std::optional<std::string> named = environment.Get("COM" + std::to_string(port));
  if (named && !named->empty()) return *named;
  return "/dev/ttyS" + std::to_string(port - 1);
}

std::unique_ptr<Comm> MakeSerialComm(const Environment& environment) {
  return MakeFdLine(std::make_unique<SerialOpener>(environment));
}

}  // namespace tessaly
