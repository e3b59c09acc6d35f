#pragma once
// The sysop's terminal with consoles attached: the local terminal as before,
// and every console (`nexal WATCH n`) sent the same screen and heard the same
// way. A console's keys come out of ReadKey() like the local keyboard's, so
// every hot key works from any of them.
//
// The caller comes first: sockets are non-blocking, each console has a
// bounded outbound buffer, and a console too slow to take a change misses it
// and gets the whole screen once it has caught up. A console that sends
// garbage or vanishes is dropped. With no console listening, nothing here
// runs; with one listening socket and no console, the door's wait has one
// more handle and nothing more.
//
// Consoles never cost the caller his session: a few may wait to say what
// they want and only for a moment, a few more may watch, and no console is
// let in that would leave the session short of descriptors for its own files.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tessaly/platform/consoles/console_protocol.hpp"
#include "tessaly/platform/consoles/console_socket.hpp"
#include "tessaly/platform/terminal/sysop_terminal.hpp"
#include "tessaly/platform/time/clock.hpp"

namespace tessaly {

class ConsoleServer final : public SysopTerminal {
 public:
  // `settle_millis`: how long a change waits before it goes to the consoles,
  // so that the door sleeps, and the caller's side runs, before the consoles'
  // work is done; changes within that time go as one. 0 sends at once.
  // `clock` times a connection's first message.
  ConsoleServer(std::unique_ptr<SysopTerminal> local, const Clock& clock, int settle_millis = 0);
  ~ConsoleServer() override;
  ConsoleServer(const ConsoleServer&) = delete;
  ConsoleServer& operator=(const ConsoleServer&) = delete;

  bool IsDrawn() const override { return local_->IsDrawn(); }
  void Draw(const ScreenModel& screen) override;
  std::string ReadKey() override;
  // The local keyboard's handle, or, once consoles may attach, one handle
  // that wakes for the keyboard, a new console and every console's traffic.
  int WaitHandle() const override;
  void Suspend() override { local_->Suspend(); }
  void Resume() override { local_->Resume(); }
  void Notice(const std::string& line) override { local_->Notice(line); }
  void KeepOffLine(const std::string& path) override { local_->KeepOffLine(path); }
  bool Gone() const override { return local_->Gone(); }

  bool ListenForConsoles(int node, std::function<console::Summary()> summary,
                         std::string& problem) override;
  void SessionEnding(console::SessionEnd how) override;
  bool RunShellAtConsole() override;

  // Takes a console already connected and let in (tests hand one end of a
  // socket pair); closes it at once, false, when there is no room for it.
  bool AddConsole(int fd);
  int Consoles() const { return static_cast<int>(consoles_.size()); }
  // Whether a console on descriptor `fd` (the lowest one free) leaves enough
  // free below `limit` for the session's own files.
  static bool LeavesReserve(int fd, long limit);

  // The door's own settle time: a hundredth of a second, which nobody
  // watching sees, and at most that many changes a second to each console.
  static constexpr int kSettleMillis = 10;
  // What a console may have waiting to go out before it misses changes.
  static constexpr std::size_t kMostBuffered = 64 * 1024;
  // Keys waiting from consoles; more are dropped, as a full keyboard buffer does.
  static constexpr std::size_t kMostKeys = 64;
  // Consoles watching at once, and connections yet to say what they want.
  static constexpr int kMostAttached = 8;
  static constexpr int kMostWaiting = 4;
  // How long a connection may take to send its first message.
  static constexpr Millis kFirstMessageMillis = 2000;
  // Descriptors kept free for the session: card.dat, card.idx, card.tmp, the
  // drop file and its write-back, TESSALY.ERR, the log, a display file, a
  // transfer's pipes; with room to spare.
  static constexpr int kReservedDescriptors = 24;
  // Connections taken off the queue in one look, the refused ones too.
  static constexpr int kMostAcceptsAtOnce = 64;

 private:
  struct Console {
    int fd = -1;
    int id = 0;
    console::FrameReader in;
    std::string out;
    bool attached = false;
    bool resync = false;        // missed a change: the whole screen once `out` is empty
    bool close_when_sent = false;  // answered a list request
    bool gone = false;
    bool watching_output = false;  // registered for writability
    Millis since = 0;              // when the connection was let in
  };

  void EnsurePoller();
  void Watch(int fd, bool output, bool added);
  void SyncLocalHandle();
  void Service();
  void AcceptConsoles();
  void ResumeListening();
  void DropTheSilent();
  int Waiting() const;
  int Attached() const;
  void ReadFrom(Console& c);
  void Take(Console& c, const console::Frame& frame);
  void Queue(Console& c, const std::string& bytes);
  void Flush(Console& c);
  void SendWholeScreen(Console& c);
  void Publish(const ScreenModel& screen);
  void MarkPublished(const ScreenModel& screen, const ScreenCopy& cells);
  bool AnyAttached() const;
  bool CursorMoved(const ScreenModel& screen) const;
  bool ScreenChanged(const ScreenModel& screen) const;
  bool HasNews(const ScreenModel& screen) const;
  void ArmSettle();
  void SettleFired();
  void DropGone();
  void FlushAtEnd();
  Console* Find(int id);

  std::unique_ptr<SysopTerminal> local_;
  const Clock& clock_;
  ConsoleListener listener_;
  bool listening_ = false;
  // Out of descriptors: the listener leaves the wait until then, so a
  // connection that cannot be taken does not keep waking the door.
  std::optional<Millis> listen_again_at_;
  int poller_ = -1;
  int settle_millis_ = 0;
  int settle_timer_ = -1;  // a timerfd in the poller, armed while a change waits
  bool settle_armed_ = false;
  int local_handle_ = -1;  // the local keyboard's handle as registered with the poller
  std::vector<std::unique_ptr<Console>> consoles_;
  int next_id_ = 1;
  std::deque<std::pair<int, std::string>> keys_;  // console id and key
  int last_key_from_ = 0;  // 0: the local keyboard
  std::function<console::Summary()> summary_;
  std::optional<console::SessionEnd> end_;

  // The screen as the consoles were last sent it.
  const ScreenModel* model_ = nullptr;
  ScreenCopy published_{};
  bool published_valid_ = false;
  std::uint64_t published_generation_ = 0;
  int published_row_ = 0;
  int published_column_ = 0;
  bool published_visible_ = true;
  int bells_ = 0;
};

}  // namespace tessaly
