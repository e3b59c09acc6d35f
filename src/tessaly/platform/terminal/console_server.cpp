#include "tessaly/platform/terminal/console_server.hpp"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

#include "tessaly/platform/processes/stop_signals.hpp"

namespace tessaly {
namespace {

using console::EncodeFrame;
using console::Type;

// How long the door's end may wait for consoles to take their last bytes.
constexpr int kEndFlushMillis = 300;
// How long the listener rests after the process ran out of descriptors.
constexpr Millis kOutOfDescriptorsRest = 1000;

long DescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1L << 20;
  return static_cast<long>(limit.rlim_cur);
}

}  // namespace

ConsoleServer::ConsoleServer(std::unique_ptr<SysopTerminal> local, const Clock& clock,
                             int settle_millis)
    : local_(std::move(local)), clock_(clock), settle_millis_(settle_millis) {}

ConsoleServer::~ConsoleServer() {
  // Every end of the door passes here (main's scope), the error trap's too:
  // each console hears how the session ended, and the socket goes. The
  // session's screen is gone by now: no console is sent it again.
  model_ = nullptr;
  for (auto& c : consoles_) c->resync = false;
  if (!consoles_.empty()) {
    const std::string ended = EncodeFrame(
        Type::kEnded, std::string(1, static_cast<char>(end_.value_or(console::SessionEnd::kCallerLeft))));
    for (auto& c : consoles_)
      if (c->attached && !c->gone) Queue(*c, ended);
    FlushAtEnd();
  }
  for (auto& c : consoles_) CloseSocket(c->fd);
  listener_.Close();
  if (settle_timer_ >= 0) close(settle_timer_);
  if (poller_ >= 0) close(poller_);
}

void ConsoleServer::EnsurePoller() {
  if (poller_ >= 0) return;
  poller_ = epoll_create1(EPOLL_CLOEXEC);
  if (poller_ < 0 || settle_millis_ <= 0) return;
  settle_timer_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (settle_timer_ >= 0) Watch(settle_timer_, false, false);
}

void ConsoleServer::ArmSettle() {
  if (settle_armed_) return;
  itimerspec when{};
  when.it_value.tv_sec = settle_millis_ / 1000;
  when.it_value.tv_nsec = static_cast<long>(settle_millis_ % 1000) * 1000000L;
  settle_armed_ = timerfd_settime(settle_timer_, 0, &when, nullptr) == 0;
}

void ConsoleServer::SettleFired() {
  std::uint64_t expirations = 0;
  if (read(settle_timer_, &expirations, sizeof expirations) < 0 && errno == EAGAIN) return;
  settle_armed_ = false;
  if (model_ != nullptr) Publish(*model_);
}

void ConsoleServer::Watch(int fd, bool output, bool added) {
  epoll_event event{};
  event.events = EPOLLIN | (output ? EPOLLOUT : 0u);
  event.data.fd = fd;
  epoll_ctl(poller_, added ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &event);
}

bool ConsoleServer::ListenForConsoles(int node, std::function<console::Summary()> summary,
                                      std::string& problem) {
  if (!listener_.Open(node, problem)) return false;
  EnsurePoller();
  if (poller_ < 0) {
    listener_.Close();
    problem = "no poller for consoles";
    return false;
  }
  summary_ = std::move(summary);
  listening_ = true;
  Watch(listener_.Handle(), false, false);
  SyncLocalHandle();
  return true;
}

bool ConsoleServer::LeavesReserve(int fd, long limit) {
  // Descriptors are handed out lowest first: every one below `fd` is taken.
  return fd < limit - kReservedDescriptors;
}

bool ConsoleServer::AddConsole(int fd) {
  if (Waiting() >= kMostWaiting || !LeavesReserve(fd, DescriptorLimit())) {
    CloseSocket(fd);
    return false;
  }
  EnsurePoller();
  auto c = std::make_unique<Console>();
  c->fd = fd;
  c->id = next_id_++;
  c->since = clock_.Ticks();
  Watch(fd, false, false);
  consoles_.push_back(std::move(c));
  SyncLocalHandle();
  return true;
}

int ConsoleServer::Waiting() const {
  return static_cast<int>(std::count_if(consoles_.begin(), consoles_.end(),
                                        [](const auto& c) { return !c->attached && !c->gone; }));
}

int ConsoleServer::Attached() const {
  return static_cast<int>(std::count_if(consoles_.begin(), consoles_.end(),
                                        [](const auto& c) { return c->attached && !c->gone; }));
}

int ConsoleServer::WaitHandle() const {
  if (poller_ < 0) return local_->WaitHandle();
  return poller_;
}

// The local keyboard's handle changes when its terminal goes away: a hung-up
// terminal stays readable for ever and must leave the wait.
void ConsoleServer::SyncLocalHandle() {
  if (poller_ < 0) return;
  const int handle = local_->WaitHandle();
  if (handle == local_handle_) return;
  if (local_handle_ >= 0) epoll_ctl(poller_, EPOLL_CTL_DEL, local_handle_, nullptr);
  local_handle_ = -1;
  if (handle >= 0) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = handle;
    if (epoll_ctl(poller_, EPOLL_CTL_ADD, handle, &event) == 0) local_handle_ = handle;
  }
}

ConsoleServer::Console* ConsoleServer::Find(int id) {
  for (auto& c : consoles_)
    if (c->id == id && !c->gone) return c.get();
  return nullptr;
}

void ConsoleServer::Queue(Console& c, const std::string& bytes) {
  if (c.gone) return;
  c.out += bytes;
}

void ConsoleServer::Flush(Console& c) {
  while (!c.gone && !c.out.empty()) {
    const long sent = SendSome(c.fd, c.out);
    if (sent < 0) {
      c.gone = true;
      break;
    }
    if (sent == 0) break;
    c.out.erase(0, static_cast<std::size_t>(sent));
  }
  if (c.gone) return;
  if (c.out.empty() && c.resync) {
    c.resync = false;
    SendWholeScreen(c);
    return;
  }
  if (c.out.empty() && c.close_when_sent) {
    c.gone = true;
    return;
  }
  const bool want_output = !c.out.empty();
  if (want_output != c.watching_output) {
    Watch(c.fd, want_output, true);
    c.watching_output = want_output;
  }
}

void ConsoleServer::SendWholeScreen(Console& c) {
  ScreenCopy cells{};
  int row = 1, column = 1;
  bool visible = true;
  if (model_ != nullptr) {
    cells = model_->Copy();
    row = model_->CursorRow();
    column = model_->CursorColumn();
    visible = model_->CursorVisible();
  } else {
    cells.fill(PackCell(Cell{}));
  }
  const auto whole = console::DiffScreens(nullptr, cells, row, column, visible, true);
  Queue(c, EncodeFrame(Type::kScreen, console::EncodeScreenChange(*whole)));
  Flush(c);
}

void ConsoleServer::Take(Console& c, const console::Frame& frame) {
  switch (frame.type) {
    case Type::kList:
      if (c.attached) break;
      Queue(c, EncodeFrame(Type::kSummary,
                           console::EncodeSummary(summary_ ? summary_() : console::Summary{})));
      c.close_when_sent = true;
      Flush(c);
      return;
    case Type::kAttach:
      if (c.attached) break;
      if (Attached() >= kMostAttached) {
        c.gone = true;  // enough are watching
        return;
      }
      c.attached = true;
      // The first console: the screen it is given is what the next change is measured from.
      if (!published_valid_ && model_ != nullptr) MarkPublished(*model_, model_->Copy());
      Queue(c, EncodeFrame(Type::kSummary,
                           console::EncodeSummary(summary_ ? summary_() : console::Summary{})));
      SendWholeScreen(c);
      return;
    case Type::kKey: {
      const auto key = console::DecodeKey(frame.payload);
      if (!key || !c.attached) {
        c.gone = true;
        return;
      }
      if (keys_.size() < kMostKeys) keys_.emplace_back(c.id, *key);
      return;
    }
    case Type::kDetach:
      c.gone = true;
      return;
    case Type::kShellEnded:
      return;  // late: the shell's wait already ended
    default:
      // What only a node sends: not a console speaking.
      c.gone = true;
      return;
  }
}

void ConsoleServer::ReadFrom(Console& c) {
  std::array<char, 4096> buffer;
  while (!c.gone) {
    const long got = ReceiveSome(c.fd, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      c.gone = true;  // gone, mid-message or not
      break;
    }
    c.in.Add(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    while (auto frame = c.in.Next()) {
      Take(c, *frame);
      if (c.gone) break;
    }
    if (c.in.Bad()) c.gone = true;
  }
}

// Takes what waits on the queue; what finds no room is closed at once.
void ConsoleServer::AcceptConsoles() {
  for (int n = 0; n < kMostAcceptsAtOnce; ++n) {
    const int fd = listener_.Accept();
    if (fd >= 0) {
      AddConsole(fd);
      continue;
    }
    if (errno == EMFILE || errno == ENFILE) {
      epoll_ctl(poller_, EPOLL_CTL_DEL, listener_.Handle(), nullptr);
      listen_again_at_ = clock_.Ticks() + kOutOfDescriptorsRest;
    }
    return;
  }
}

void ConsoleServer::ResumeListening() {
  if (!listen_again_at_ || clock_.Ticks() < *listen_again_at_) return;
  listen_again_at_.reset();
  Watch(listener_.Handle(), false, false);
}

// A connection that has not said what it wants in time holds a place for nothing.
void ConsoleServer::DropTheSilent() {
  const Millis now = clock_.Ticks();
  bool any = false;
  for (auto& c : consoles_) {
    if (c->attached || c->gone || now - c->since < kFirstMessageMillis) continue;
    c->gone = true;
    any = true;
  }
  if (any) DropGone();
}

void ConsoleServer::DropGone() {
  const auto gone = std::remove_if(consoles_.begin(), consoles_.end(), [&](const auto& c) {
    if (!c->gone) return false;
    epoll_ctl(poller_, EPOLL_CTL_DEL, c->fd, nullptr);
    CloseSocket(c->fd);
    return true;
  });
  consoles_.erase(gone, consoles_.end());
  std::erase_if(keys_, [&](const auto& key) { return Find(key.first) == nullptr; });
}

// Looks only at what is ready, so an idle door with no console pays one
// system call here, and a busy console costs the caller nothing it waits on.
void ConsoleServer::Service() {
  if (poller_ < 0) return;
  ResumeListening();
  DropTheSilent();
  std::array<epoll_event, 16> ready;
  const int count = epoll_wait(poller_, ready.data(), static_cast<int>(ready.size()), 0);
  bool any = false;
  for (int i = 0; i < count; ++i) {
    const int fd = ready[static_cast<std::size_t>(i)].data.fd;
    if (listening_ && fd == listener_.Handle()) {
      AcceptConsoles();
      continue;
    }
    if (fd == settle_timer_) {
      SettleFired();
      continue;
    }
    for (auto& c : consoles_) {
      if (c->fd != fd) continue;
      ReadFrom(*c);
      Flush(*c);
      any = true;
    }
  }
  if (any) DropGone();
}

// The screen as the consoles now have it: what the next change is measured from.
void ConsoleServer::MarkPublished(const ScreenModel& screen, const ScreenCopy& cells) {
  published_ = cells;
  published_valid_ = true;
  published_generation_ = screen.Generation();
  published_row_ = screen.CursorRow();
  published_column_ = screen.CursorColumn();
  published_visible_ = screen.CursorVisible();
}

void ConsoleServer::Publish(const ScreenModel& screen) {
  model_ = &screen;
  if (!AnyAttached()) {
    published_valid_ = false;
    bells_ = screen.Bells();
    return;
  }
  std::string frames;
  if (ScreenChanged(screen)) {
    const ScreenCopy now = screen.Copy();
    const auto change =
        console::DiffScreens(published_valid_ ? &published_ : nullptr, now, screen.CursorRow(),
                             screen.CursorColumn(), screen.CursorVisible(), CursorMoved(screen));
    if (change) frames = EncodeFrame(Type::kScreen, console::EncodeScreenChange(*change));
    MarkPublished(screen, now);
  }
  if (screen.Bells() > bells_) frames += EncodeFrame(Type::kBell);
  bells_ = screen.Bells();
  if (frames.empty()) return;
  for (auto& c : consoles_) {
    if (!c->attached || c->gone) continue;
    if (c->resync || c->out.size() + frames.size() > kMostBuffered) {
      c->resync = true;  // behind: this change is skipped for the whole screen later
    } else {
      Queue(*c, frames);
    }
    Flush(*c);
  }
  DropGone();
}

bool ConsoleServer::AnyAttached() const {
  return std::any_of(consoles_.begin(), consoles_.end(),
                     [](const auto& c) { return c->attached && !c->gone; });
}

bool ConsoleServer::CursorMoved(const ScreenModel& screen) const {
  return screen.CursorRow() != published_row_ || screen.CursorColumn() != published_column_ ||
         screen.CursorVisible() != published_visible_;
}

// The cells or the cursor differ from what the consoles were last sent.
bool ConsoleServer::ScreenChanged(const ScreenModel& screen) const {
  return !published_valid_ || screen.Generation() != published_generation_ || CursorMoved(screen);
}

// Whether Publish would send anything: a console attached and the screen,
// the cursor or the bell changed since the consoles were last sent it.
bool ConsoleServer::HasNews(const ScreenModel& screen) const {
  return AnyAttached() && (ScreenChanged(screen) || screen.Bells() > bells_);
}

void ConsoleServer::Draw(const ScreenModel& screen) {
  local_->Draw(screen);
  if (poller_ < 0) return;
  SyncLocalHandle();
  Service();
  model_ = &screen;
  // A change waits for the timer, and only a change: an idle door with a
  // console attached wakes no more than one without.
  // Once the session is ending, at once: the door may be gone before the timer.
  if (settle_timer_ >= 0 && !end_ && HasNews(screen)) {
    ArmSettle();
    if (settle_armed_) return;
  }
  Publish(screen);
}

std::string ConsoleServer::ReadKey() {
  std::string key = local_->ReadKey();
  if (poller_ < 0) return key;
  SyncLocalHandle();
  Service();
  if (!key.empty()) {
    last_key_from_ = 0;
    return key;
  }
  if (keys_.empty()) return {};
  last_key_from_ = keys_.front().first;
  key = std::move(keys_.front().second);
  keys_.pop_front();
  return key;
}

void ConsoleServer::SessionEnding(console::SessionEnd how) {
  if (end_) return;
  end_ = how;
  if (settle_armed_ && model_ != nullptr) Publish(*model_);
}

bool ConsoleServer::RunShellAtConsole() {
  if (last_key_from_ == 0) return false;
  if (model_ != nullptr) Publish(*model_);  // the screen as the shell leaves it
  Console* c = Find(last_key_from_);
  if (c == nullptr) return true;  // the console has gone: as if its shell had ended
  const int id = c->id;
  Queue(*c, EncodeFrame(Type::kRunShell));
  const int stop = StopSignalWakeHandle();
  std::array<char, 4096> buffer;
  // The shell holds the caller as a local one does; only this console and
  // the stop signals are heard until it ends.
  for (;;) {
    c = Find(id);
    if (c == nullptr) break;
    Flush(*c);
    if (c->gone) break;
    pollfd watched[2] = {{c->fd, static_cast<short>(POLLIN | (c->out.empty() ? 0 : POLLOUT)), 0},
                         {stop, POLLIN, 0}};
    if (poll(watched, stop >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) break;
    if (StopRequested() != StopSignal::kNone) break;
    const long got = ReceiveSome(c->fd, buffer.data(), buffer.size());
    if (got < 0) {
      c->gone = true;
      break;
    }
    c->in.Add(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    bool ended = false;
    while (auto frame = c->in.Next()) {
      if (frame->type == Type::kShellEnded) {
        ended = true;
        break;
      }
      Take(*c, *frame);
    }
    if (c->in.Bad()) c->gone = true;
    if (ended || c->gone) break;
  }
  DropGone();
  last_key_from_ = 0;
  return true;
}

void ConsoleServer::FlushAtEnd() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndFlushMillis);
  for (;;) {
    std::vector<pollfd> watched;
    for (auto& c : consoles_) {
      if (c->gone || c->out.empty()) continue;
      Flush(*c);
      if (!c->gone && !c->out.empty()) watched.push_back({c->fd, POLLOUT, 0});
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (watched.empty() || left <= 0) return;
    poll(watched.data(), watched.size(), static_cast<int>(left));
  }
}

}  // namespace tessaly
