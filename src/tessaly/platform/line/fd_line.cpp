#include "tessaly/platform/line/fd_line.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/line/devices.hpp"
#include "tessaly/platform/processes/stop_signals.hpp"

namespace tessaly {
namespace {

using SteadyClock = std::chrono::steady_clock;
using Deadline = std::optional<SteadyClock::time_point>;

constexpr std::size_t kReadChunk = 4096;
// Past this much unread input the rest is left in the kernel, where flow control can act.
constexpr std::size_t kInputLimit = 64 * 1024;
// Output gathers up to this much before it is written without being asked.
constexpr std::size_t kOutputChunk = 4096;
// While the line holds output back, DCD is looked at this often.
constexpr int kStallCheckMillis = 1000;
// How long closing waits for held-back output before giving it up.
constexpr auto kCloseGrace = std::chrono::seconds(2);

constexpr int kXonXoff = 1;
constexpr int kRtsCts = 2;

bool WouldBlock(int err) {
  return err == EAGAIN || err == EWOULDBLOCK;
}

// Raw 8-bit: every byte passes unchanged both ways and a read never waits.
// Speed, stop bits and CLOCAL stay as the BBS set them; HUPCL goes off while
// the door holds the line, so that a re-open never drops the caller.
termios RawMode(termios mode, int flow_control) {
  mode.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC |
                    IXON | IXOFF | IXANY | IMAXBEL);
  mode.c_oflag &= ~OPOST;
  mode.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag &= ~(CSIZE | PARENB | HUPCL | CRTSCTS);
  mode.c_cflag |= CS8 | CREAD;
  if (flow_control & kRtsCts) mode.c_cflag |= CRTSCTS;
  if (flow_control & kXonXoff) mode.c_iflag |= IXON | IXOFF;
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  return mode;
}

// The line as it was before the door took it, put back when the door lets go.
struct SavedState {
  bool has_mode = false;
  termios mode{};
  int in_flags = -1;
  int out_flags = -1;
};

struct OpenLine {
  int in = -1;
  int out = -1;
  bool is_terminal = false;    // input is a terminal: raw mode, and a read of 0 is no end
  bool modem_lines = false;    // DCD can be read
  bool out_is_socket = false;  // written with send(), which can be told not to raise SIGPIPE
  SavedState saved;
};

void SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Takes over a freshly opened handle. `carried` is the state saved when the
// same line was first taken: a re-opened line is put back as the BBS left it,
// not as the door's previous handle had it.
OpenLine TakeLine(const LineHandle& handle, int flow_control, const SavedState* carried) {
  OpenLine line;
  line.in = handle.in;
  line.out = handle.out;
  line.is_terminal = isatty(handle.in) == 1;
  struct stat info {};
  line.out_is_socket = fstat(handle.out, &info) == 0 && S_ISSOCK(info.st_mode);
  if (carried != nullptr) {
    line.saved = *carried;
  } else {
    // Saved before anything is changed: the two may share one open file.
    line.saved.in_flags = fcntl(handle.in, F_GETFL);
    line.saved.out_flags = fcntl(handle.out, F_GETFL);
    line.saved.has_mode = line.is_terminal && tcgetattr(handle.in, &line.saved.mode) == 0;
  }
  SetNonBlocking(handle.in);
  SetNonBlocking(handle.out);
  termios mode{};
  if (line.is_terminal && tcgetattr(handle.in, &mode) == 0) {
    const termios raw = RawMode(mode, flow_control);
    tcsetattr(handle.in, TCSANOW, &raw);
  }
  int status = 0;
  line.modem_lines = line.is_terminal && ioctl(handle.in, TIOCMGET, &status) == 0;
  return line;
}

// Closes the door's descriptors, first putting the line back as it was when `restore`.
void LetGo(OpenLine& line, bool restore) {
  if (restore) {
    // Exactly as found, HUPCL included: whether closing drops the caller is the BBS's setting.
    if (line.saved.has_mode) tcsetattr(line.in, TCSANOW, &line.saved.mode);
    if (line.saved.out_flags >= 0) fcntl(line.out, F_SETFL, line.saved.out_flags);
    if (line.saved.in_flags >= 0) fcntl(line.in, F_SETFL, line.saved.in_flags);
  }
  close(line.in);
  if (line.out != line.in) close(line.out);
  line = OpenLine{};
}

class FdLine final : public Comm {
 public:
  explicit FdLine(std::unique_ptr<LineOpener> opener) : opener_(std::move(opener)) {}
  ~FdLine() override { Close(); }
  FdLine(const FdLine&) = delete;
  FdLine& operator=(const FdLine&) = delete;

  std::int16_t Open(const PortSettings& settings) override;
  void Close() override;
  void DiscardInput() override;
  bool CharactersWaiting() override;
  std::uint8_t ReadChar() override;
  bool CarrierLost() override;
  void Send(std::string_view bytes) override;
  std::int16_t Reopen(const PortSettings& settings) override;
  int WaitHandle() const override { return line_.in; }
  bool CarrierOnlyByLooking() const override { return line_.modem_lines; }
  void FlushOutput() override { WriteOut(std::nullopt); }
  int TransferInput() const override { return line_.in; }
  int TransferOutput() const override { return line_.out; }

 private:
  enum class Wait { kWritable, kGone, kGiveUp };

  bool IsOpen() const { return line_.in >= 0; }
  std::size_t Unread() const { return input_.size() - read_pos_; }
  void ForgetInput() {
    input_.clear();
    read_pos_ = 0;
  }
  void Pull();
  bool DcdLow();
  void WriteOut(Deadline deadline);
  ssize_t WriteSome(const char* bytes, std::size_t count);
  Wait AwaitWritable(Deadline deadline);

  std::unique_ptr<LineOpener> opener_;
  OpenLine line_;
  bool hung_up_ = false;  // an end of file, hang-up or write error: final for this handle
  std::int16_t answer_ = 0;
  std::string input_;
  std::size_t read_pos_ = 0;
  std::string output_;
};

std::int16_t FdLine::Open(const PortSettings& settings) {
  if (IsOpen()) return Reopen(settings);
  const LineHandle handle = opener_->Open(settings);
  answer_ = handle.answer;
  if (handle.in < 0) return answer_;
  line_ = TakeLine(handle, settings.flow_control, nullptr);
  hung_up_ = false;
  ForgetInput();
  output_.clear();
  return answer_;
}

std::int16_t FdLine::Reopen(const PortSettings& settings) {
  if (!IsOpen()) return Open(settings);
  FlushOutput();  // what the door sent goes out ahead of anything on the new handle
  LineHandle fresh;
  try {
    fresh = opener_->Open(settings);
  } catch (const PlatformError&) {
    // A hung-up line cannot be opened again: keep the old handle, and the door
    // finds the carrier lost at its next step instead of a device error.
    if (CarrierLost()) return answer_;
    throw;
  }
  if (fresh.in < 0) {
    Close();
    answer_ = fresh.answer;
    return answer_;
  }
  const bool same_line = SameDevice(fresh.in, line_.in);
  OpenLine next = TakeLine(fresh, settings.flow_control, same_line ? &line_.saved : nullptr);
  // Only now the old handle goes, so the other end (a pty bridge, the BBS)
  // never sees the line without an opener. Unread input stays where it is.
  LetGo(line_, !same_line);
  line_ = next;
  hung_up_ = false;
  answer_ = fresh.answer;
  return answer_;
}

void FdLine::Close() {
  if (!IsOpen()) return;
  WriteOut(SteadyClock::now() + kCloseGrace);
  LetGo(line_, true);
  hung_up_ = false;
  ForgetInput();
  output_.clear();
}

// Takes in what is waiting, without waiting, and notes the end of the line.
void FdLine::Pull() {
  if (!IsOpen() || hung_up_ || Unread() >= kInputLimit) return;
  pollfd watch{line_.in, POLLIN | POLLRDHUP, 0};
  if (poll(&watch, 1, 0) <= 0) return;
  const short seen = watch.revents;
  if (!(seen & POLLIN)) {
    if (seen & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) hung_up_ = true;
    return;
  }
  char chunk[kReadChunk];
  const ssize_t got = read(line_.in, chunk, sizeof chunk);
  if (got > 0) {
    if (read_pos_ == input_.size()) {
      ForgetInput();
    } else if (read_pos_ >= kReadChunk) {
      input_.erase(0, read_pos_);
      read_pos_ = 0;
    }
    input_.append(chunk, static_cast<std::size_t>(got));
    return;
  }
  if (got == 0) {
    // A raw terminal reads nothing when nothing is there; anywhere else it is the end.
    if (!line_.is_terminal || (seen & (POLLHUP | POLLERR))) hung_up_ = true;
    return;
  }
  if (errno != EINTR && !WouldBlock(errno)) hung_up_ = true;  // EIO: the other side closed
}

// True when a line with modem lines shows no carrier.
bool FdLine::DcdLow() {
  if (!line_.modem_lines || hung_up_) return false;
  int status = 0;
  if (ioctl(line_.in, TIOCMGET, &status) == 0) return (status & TIOCM_CAR) == 0;
  if (errno == EIO) hung_up_ = true;
  return false;
}

bool FdLine::CharactersWaiting() {
  if (Unread() == 0) Pull();
  return Unread() > 0;
}

std::uint8_t FdLine::ReadChar() {
  if (!CharactersWaiting()) return 0;
  return static_cast<std::uint8_t>(input_[read_pos_++]);
}

void FdLine::DiscardInput() {
  ForgetInput();
  if (!IsOpen()) return;
  if (line_.is_terminal) tcflush(line_.in, TCIFLUSH);
  // Whatever is still in a pipe or socket, or came meanwhile, goes too; a
  // caller who keeps sending cannot hold the door here.
  std::size_t dropped = 0;
  while (dropped < kInputLimit) {
    Pull();
    if (Unread() == 0) break;
    dropped += Unread();
    ForgetInput();
  }
}

bool FdLine::CarrierLost() {
  if (!IsOpen()) return false;
  if (DcdLow()) return true;
  if (!hung_up_ && !line_.modem_lines) Pull();
  return hung_up_;
}

void FdLine::Send(std::string_view bytes) {
  if (!IsOpen() || hung_up_) return;
  output_.append(bytes);
  if (output_.size() >= kOutputChunk) WriteOut(std::nullopt);
}

ssize_t FdLine::WriteSome(const char* bytes, std::size_t count) {
  // A socket is told not to raise SIGPIPE; for a pipe the door ignores SIGPIPE.
  if (line_.out_is_socket) return send(line_.out, bytes, count, MSG_NOSIGNAL);
  return write(line_.out, bytes, count);
}

// Writes the gathered output, waiting while the line holds it back. Output
// for a line that is gone is dropped; output held back past `deadline`, or
// when a stop signal comes, stays gathered.
void FdLine::WriteOut(Deadline deadline) {
  if (output_.empty()) return;
  if (!IsOpen() || hung_up_ || DcdLow()) {
    output_.clear();
    return;
  }
  std::size_t done = 0;
  bool gone = false;
  while (done < output_.size()) {
    const ssize_t written = WriteSome(output_.data() + done, output_.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && !WouldBlock(errno)) {
      hung_up_ = true;  // EPIPE, EIO, ECONNRESET: nobody at the other end
      gone = true;
      break;
    }
    const Wait wait = AwaitWritable(deadline);
    if (wait == Wait::kWritable) continue;
    gone = wait == Wait::kGone;
    break;
  }
  if (gone) {
    output_.clear();
  } else {
    output_.erase(0, done);
  }
}

FdLine::Wait FdLine::AwaitWritable(Deadline deadline) {
  for (;;) {
    // Looked at before every wait, not only when one interrupts it: a signal
    // that came meanwhile must not leave each further write stalled here.
    if (StopRequested() != StopSignal::kNone) return Wait::kGiveUp;
    int timeout = kStallCheckMillis;
    if (deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - SteadyClock::now())
              .count();
      if (left <= 0) return Wait::kGiveUp;
      timeout = static_cast<int>(std::min<long long>(left, timeout));
    }
    pollfd watch{line_.out, POLLOUT, 0};
    const int ready = poll(&watch, 1, timeout);
    if (ready > 0) {
      // With room to write, the write itself tells whether the line is gone.
      if (watch.revents & POLLOUT) return Wait::kWritable;
      hung_up_ = true;
      return Wait::kGone;
    }
    if (ready < 0) {
      if (errno != EINTR) return Wait::kGiveUp;
      continue;
    }
    // Still held back: a modem may have dropped the carrier meanwhile.
    if (DcdLow() || hung_up_) return Wait::kGone;
  }
}

}  // namespace

std::unique_ptr<Comm> MakeFdLine(std::unique_ptr<LineOpener> opener) {
  return std::make_unique<FdLine>(std::move(opener));
}

}  // namespace tessaly
