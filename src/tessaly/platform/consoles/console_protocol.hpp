#pragma once
// Room platform/consoles: how a node and the sysop's consoles talk: these
// messages and the node's UNIX-domain socket (the door's user or root only).
// The terminal above shares itself with the consoles (console_server).
//
// The messages between a node and the sysop's consoles (`nexal WATCH`). Pure:
// bytes in, messages out, no sockets.
//
// A frame is a type byte, a 16-bit little-endian payload length and the
// payload. Each type has its own most length; a frame of an unknown type or
// longer than its type allows is garbage, and the peer that sent it is dropped.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/platform/local_screen/screen_model.hpp"

namespace tessaly::console {

enum class Type : std::uint8_t {
  // Node to console.
  kSummary = 'S',   // who is in the door: answers a list request, opens an attachment
  kScreen = 'C',    // cells that changed (all of them after attaching), cursor
  kBell = 'B',      // the local screen's bell sounded
  kRunShell = 'R',  // run the sysop's shell in the console's terminal, then say kShellEnded
  kEnded = 'E',     // the session ended; payload: how (SessionEnd)
  kRefused = 'X',   // the console's user may not watch this node
  // Console to node.
  kList = 'L',        // a summary, then the node closes
  kAttach = 'A',      // the summary, the whole screen, then every change
  kKey = 'K',         // a PC key string, taken as the sysop's key
  kShellEnded = 'D',  // the shell asked for by kRunShell has ended
  kDetach = 'Q',      // the console leaves; the node goes on
};

inline constexpr std::size_t kHeaderBytes = 3;
// The most payload any frame carries: a screen change of every cell in runs
// of one (the cursor, then a start and a count per run, two bytes per cell).
inline constexpr std::size_t kMostPayload = 3 + kScreenCells * (4 + 2);

struct Frame {
  Type type;
  std::string payload;
  bool operator==(const Frame&) const = default;
};

struct FrameStep {
  enum class Status {
    kComplete,  // `frame` holds a frame of `consumed` bytes
    kPartial,   // more bytes are needed
    kBad,       // not a frame: the peer is dropped
  };
  Status status = Status::kPartial;
  std::size_t consumed = 0;
  Frame frame{Type::kList, {}};
};

// The frame at the front of `bytes`.
FrameStep DecodeFrame(std::span<const std::uint8_t> bytes);
std::string EncodeFrame(Type type, std::string_view payload = {});

// Received bytes, taken off as frames. Once garbage is seen it stays bad.
class FrameReader {
 public:
  void Add(std::string_view bytes);
  // The next whole frame; nothing when more bytes are needed or the input is bad.
  std::optional<Frame> Next();
  bool Bad() const { return bad_; }
  // Bytes of a frame not yet whole.
  bool Pending() const { return !buffer_.empty(); }

 private:
  std::string buffer_;
  bool bad_ = false;
};

// How a session ended, as a console reports it.
enum class SessionEnd : std::uint8_t {
  kCallerLeft = 1,
  kCarrierLost = 2,
  kTimeExpired = 3,
  kIdle = 4,
  kSysopLogOff = 5,
  kStopped = 6,  // SIGTERM: the board or the system shut it down
  kError = 7,
};
std::string_view SessionEndText(SessionEnd how);

// The node's line in `nexal WATCH`'s list.
struct Summary {
  int node = 0;
  int time_left = 0;     // minutes
  std::int64_t idle = 0; // seconds since the last keystroke
  std::string caller;
  std::string line;      // the caller's line: a device, "/FD", a socket
  std::string top;       // the top text line of the node's screen
  bool operator==(const Summary&) const = default;
};
std::string EncodeSummary(const Summary& summary);
std::optional<Summary> DecodeSummary(std::string_view payload);

// A screen change: the cursor and runs of cells, each starting at a cell index
// (row-major, 0-1999).
struct CellRun {
  int start = 0;
  std::vector<Cell> cells;
  bool operator==(const CellRun&) const = default;
};
struct ScreenChange {
  int cursor_row = 1;
  int cursor_column = 1;
  bool cursor_visible = true;
  std::vector<CellRun> runs;
  bool operator==(const ScreenChange&) const = default;
};
std::string EncodeScreenChange(const ScreenChange& change);
std::optional<ScreenChange> DecodeScreenChange(std::string_view payload);

// What differs between `before` and `after` (every cell when `before` is null),
// nearby runs joined; nothing when neither the cells nor the cursor changed.
std::optional<ScreenChange> DiffScreens(const ScreenCopy* before, const ScreenCopy& after,
                                        int cursor_row, int cursor_column, bool cursor_visible,
                                        bool cursor_moved);
// Writes a change into a screen model (the console's copy of the node's screen).
void ApplyScreenChange(const ScreenChange& change, ScreenModel& screen);

// What a console does with a message from its node: a screen change and a
// bell go to its copy of the node's screen here; the rest is the console's
// to act on. A message a console does not expect changes nothing.
struct NodeMessage {
  enum class Kind { kNothing, kRunShell, kEnded, kRefused } kind = Kind::kNothing;
  SessionEnd how = SessionEnd::kCallerLeft;  // for kEnded
};
NodeMessage TakeNodeMessage(const Frame& frame, ScreenModel& screen);

// A key the node takes: one character other than NUL, or NUL and a scan code.
std::optional<std::string> DecodeKey(std::string_view payload);
std::optional<SessionEnd> DecodeSessionEnd(std::string_view payload);

}  // namespace tessaly::console
