#include "tessaly/platform/line/telnet_line.hpp"

#include <fcntl.h>
#include <libtelnet.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <utility>

#include "tessaly/platform/conventions/platform_error.hpp"

namespace tessaly {
namespace {

// A chunk of raw input handed to the protocol at a time.
constexpr std::size_t kRawChunk = 4096;
// Past this much pending in one direction the relay stops reading that side.
constexpr std::size_t kRelayLimit = 64 * 1024;
// How long the relay waits for a program's last output once the program has ended.
constexpr int kRelayDrainMillis = 2000;

// Writes what it can of `pending` to `fd` without waiting; false when the
// other side is gone.
bool WriteSome(int fd, std::string& pending) {
  const ssize_t n = write(fd, pending.data(), pending.size());
  if (n > 0) {
    pending.erase(0, static_cast<std::size_t>(n));
    return true;
  }
  return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

void SetNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Both ends of a pipe, closed when it goes.
struct Pipe {
  Pipe() {
    if (pipe2(ends, O_CLOEXEC) != 0) ThrowErrno("pipe for a transfer");
  }
  ~Pipe() {
    Close(0);
    Close(1);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void Close(int end) {
    if (ends[end] >= 0) close(ends[end]);
    ends[end] = -1;
  }
  int ends[2] = {-1, -1};
};

// What the door agrees to. Options not listed are refused.
constexpr telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    // Agreed when asked again, so what the BBS set up stays; their reports are dropped.
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

class TelnetLine final : public Comm {
 public:
  TelnetLine(std::unique_ptr<Comm> inner, TelnetStart start)
      : inner_(std::move(inner)), start_(start) {}
  ~TelnetLine() override { Forget(); }
  TelnetLine(const TelnetLine&) = delete;
  TelnetLine& operator=(const TelnetLine&) = delete;

  std::int16_t Open(const PortSettings& settings) override {
    const std::int16_t answer = inner_->Open(settings);
    if (telnet_ == nullptr && inner_->WaitHandle() >= 0) Begin();
    return answer;
  }
  std::int16_t Reopen(const PortSettings& settings) override {
    // The same connection goes on: no fresh negotiation.
    const std::int16_t answer = inner_->Reopen(settings);
    if (telnet_ == nullptr && inner_->WaitHandle() >= 0) Begin();
    return answer;
  }
  void Close() override {
    inner_->Close();
    Forget();
  }
  void DiscardInput() override {
    // Through the protocol first, so that requests in it are still answered.
    std::size_t taken = 0;
    while (taken < 16 * kRawChunk && inner_->CharactersWaiting()) taken += PullChunk();
    Reset();
  }
  // One chunk at most per call: a flood of commands that carry no data must
  // not keep the door from its stop and carrier checks.
  bool CharactersWaiting() override {
    if (Unread() == 0 && inner_->CharactersWaiting()) PullChunk();
    return Unread() > 0;
  }
  std::uint8_t ReadChar() override {
    if (!CharactersWaiting()) return 0;
    return static_cast<std::uint8_t>(input_[read_pos_++]);
  }
  bool CarrierLost() override { return inner_->CarrierLost(); }
  bool CarrierOnlyByLooking() const override { return inner_->CarrierOnlyByLooking(); }
  void Send(std::string_view bytes) override {
    if (telnet_ == nullptr) return;
    telnet_send(telnet_, bytes.data(), bytes.size());
  }
  int WaitHandle() const override { return inner_->WaitHandle(); }
  void FlushOutput() override { inner_->FlushOutput(); }
  int RunTransfer(const std::function<int(int in, int out)>& run) override;
  int CallerRows() const override { return rows_; }

 private:
  std::size_t Unread() const { return input_.size() - read_pos_; }
  void Reset() {
    input_.clear();
    read_pos_ = 0;
  }

  void Begin() {
    after_cr_ = false;
    Reset();
    telnet_ = telnet_init(kOptions, &TelnetLine::OnEvent, 0, this);
    if (telnet_ == nullptr || start_ != TelnetStart::kNegotiate) return;
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
    inner_->FlushOutput();
  }
  void Forget() {
    if (telnet_ != nullptr) telnet_free(telnet_);
    telnet_ = nullptr;
    Reset();
  }

  // Hands what the inner line has (up to a chunk) to the protocol; returns the raw count.
  std::size_t PullChunk() {
    char raw[kRawChunk];
    std::size_t count = 0;
    while (count < sizeof raw && inner_->CharactersWaiting())
      raw[count++] = static_cast<char>(inner_->ReadChar());
    if (read_pos_ == input_.size()) Reset();
    if (telnet_ != nullptr && count > 0) telnet_recv(telnet_, raw, count);
    return count;
  }

  void Relay(Pipe& to_program_pipe, int program_out, int stop);

  // Caller's data: a NUL or LF right after a CR belongs to that CR.
  void TakeData(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      const char ch = bytes[i];
      const bool pair = after_cr_ && (ch == '\0' || ch == '\n');
      after_cr_ = ch == '\r';
      if (!pair) input_.push_back(ch);
    }
  }

  static void OnEvent(telnet_t*, telnet_event_t* event, void* user) {
    auto* self = static_cast<TelnetLine*>(user);
    switch (event->type) {
      case TELNET_EV_DATA:
        // To a transfer program every byte goes as it came.
        if (self->to_program_ != nullptr)
          self->to_program_->append(event->data.buffer, event->data.size);
        else
          self->TakeData(event->data.buffer, event->data.size);
        break;
      case TELNET_EV_SEND:
        if (self->to_caller_ != nullptr)
          self->to_caller_->append(event->data.buffer, event->data.size);
        else
          self->inner_->Send(std::string_view(event->data.buffer, event->data.size));
        break;
      case TELNET_EV_SUBNEGOTIATION:
        // A window-size report: width and height, two bytes each, high first.
        if (event->sub.telopt == TELNET_TELOPT_NAWS && event->sub.size == 4)
          self->rows_ = static_cast<unsigned char>(event->sub.buffer[2]) * 256 +
                        static_cast<unsigned char>(event->sub.buffer[3]);
        break;
      default:
        // Commands, negotiation and other reports: nothing for the door.
        break;
    }
  }

  std::unique_ptr<Comm> inner_;
  TelnetStart start_;
  telnet_t* telnet_ = nullptr;
  bool after_cr_ = false;
  int rows_ = 0;  // from the caller's last window-size report
  std::string input_;
  std::size_t read_pos_ = 0;
  // While a transfer runs: where the relay gathers bytes for each side.
  std::string* to_program_ = nullptr;
  std::string* to_caller_ = nullptr;
};

int TelnetLine::RunTransfer(const std::function<int(int in, int out)>& run) {
  if (telnet_ == nullptr || inner_->WaitHandle() < 0) return run(-1, -1);
  inner_->FlushOutput();
  Pipe to_program;
  Pipe from_program;
  Pipe stop;
  SetNonBlocking(to_program.ends[1]);
  SetNonBlocking(from_program.ends[0]);
  // The door's thread waits in `run` meanwhile: the relay has the line to itself.
  std::thread relay([&] { Relay(to_program, from_program.ends[0], stop.ends[0]); });
  auto finish = [&] {
    // The program's ends go, so its output ends where the program did.
    to_program.Close(0);
    from_program.Close(1);
    const char done = 1;
    while (write(stop.ends[1], &done, 1) < 0 && errno == EINTR) {
    }
    relay.join();
  };
  int status = 0;
  try {
    status = run(to_program.ends[0], from_program.ends[1]);
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return status;
}

// Caller to program: telnet taken off, bytes as they came. Program to caller:
// every 0xFF doubled. Requests that come meanwhile are answered. Ends when the
// door says the program has ended and its last output is out, or the caller is gone.
void TelnetLine::Relay(Pipe& to_program_pipe, int program_out, int stop) {
  int program_in = to_program_pipe.ends[1];
  const int line_in = inner_->WaitHandle();
  const int line_out = inner_->TransferOutput();
  std::string to_program;
  std::string to_caller;
  to_program_ = &to_program;
  to_caller_ = &to_caller;
  bool caller_gone = false;
  bool program_done = false;
  bool stopping = false;
  char chunk[kRawChunk];
  for (;;) {
    if (stopping && (program_done || caller_gone) && (to_caller.empty() || caller_gone)) break;
    pollfd watch[5] = {
        {!caller_gone && to_program.size() < kRelayLimit ? line_in : -1, POLLIN, 0},
        {!program_done && to_caller.size() < kRelayLimit ? program_out : -1, POLLIN, 0},
        {!caller_gone && !to_caller.empty() ? line_out : -1, POLLOUT, 0},
        {program_in >= 0 && !to_program.empty() ? program_in : -1, POLLOUT, 0},
        {stopping ? -1 : stop, POLLIN, 0},
    };
    const int ready = poll(watch, 5, stopping ? kRelayDrainMillis : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;  // a program's helper holds its output open: give up waiting
    if (watch[4].revents != 0) stopping = true;
    if (watch[0].revents != 0) {
      const ssize_t n = read(line_in, chunk, sizeof chunk);
      if (n > 0) {
        telnet_recv(telnet_, chunk, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        caller_gone = true;
        to_caller.clear();
      }
    }
    if (watch[1].revents != 0) {
      const ssize_t n = read(program_out, chunk, sizeof chunk);
      if (n > 0) {
        if (caller_gone) continue;
        telnet_send(telnet_, chunk, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        program_done = true;
      }
    }
    if (watch[2].revents != 0 && !WriteSome(line_out, to_caller)) {
      caller_gone = true;
      to_caller.clear();
    }
    if (watch[3].revents != 0 && !WriteSome(program_in, to_program)) to_program.clear();
    if (caller_gone && program_in >= 0) {
      // The program sees the end of its input and gives up.
      to_program.clear();
      to_program_pipe.Close(1);
      program_in = -1;
    }
  }
  to_program_ = nullptr;
  to_caller_ = nullptr;
}

}  // namespace

std::unique_ptr<Comm> MakeTelnetLine(std::unique_ptr<Comm> inner, TelnetStart start) {
  return std::make_unique<TelnetLine>(std::move(inner), start);
}

}  // namespace tessaly
