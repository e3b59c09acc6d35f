#pragma once
// Room session: the state of one run made explicit, no mutable globals. The
// door's routines take the Session& first; what needs no session stays a pure
// function over values.
//
// Everything one door run knows: the caller, the display, input and time
// state, the error trap's checkpoints, and the platform it runs on. One
// Session per process; tests make a fresh one over test doubles.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tessaly/dropfiles/caller_info.hpp"
#include "tessaly/platform/files/files.hpp"
#include "tessaly/platform/line/comm.hpp"
#include "tessaly/platform/local_screen/screen_model.hpp"
#include "tessaly/platform/processes/command_line.hpp"
#include "tessaly/platform/processes/environment.hpp"
#include "tessaly/platform/processes/process.hpp"
#include "tessaly/platform/processes/stop_signals.hpp"
#include "tessaly/platform/terminal/sysop_terminal.hpp"
#include "tessaly/platform/time/clock.hpp"
#include "tessaly/platform/time/event_wait.hpp"
#include "tessaly/session/checkpoints.hpp"

namespace tessaly {

// The outside world, installed once at start.
struct Platform {
  Clock& clock;
  FileSystem& files;
  ProcessRunner& processes;
  Environment& environment;
  SysopTerminal& terminal;
  EventWaiter& waiter;
  Comm* comm;  // the caller's line; replaced when the port is opened
  // The backend for a remote caller's line: the line handed over on standard
  // input and output (fossil) or the serial device of `port`. Empty: keep `comm`.
  std::function<Comm*(bool fossil, int port)> select_line = {};
  // SIGHUP and SIGTERM as the door sees them; none when null.
  StopSignals* signals = nullptr;
  // The line a DOOR32.SYS hands over: the inherited descriptor `handle`, a
  // serial line (comm type 1) or a socket (2). Null, with `problem` saying why,
  // when the descriptor is not open or not of that kind. Empty: keep `comm`.
  std::function<Comm*(int comm_type, int handle, std::string& problem)> select_handed_line = {};
};

struct ProgramInfo {
  std::string ProgramTitle;
  std::string ProgramVersion;
  std::string ProgramAuthor;
  std::string CommandName;  // the program as typed ("nexal"): what its messages begin with
  std::vector<std::string> WrittenFiles;  // its own files in the door's folder, which it must write
};

// Where the next output goes and how. AnsiMode, ColorMode and LocalDisplay
// are fields of CallerInfo: the drop file sets them.
struct DisplayState {
  std::int16_t CursorRow = 1;     // 1-23
  std::int16_t CursorColumn = 1;  // 1-80
  std::int16_t LocalMode = 0;     // 1: no caller on the line, nothing is sent
  std::int16_t LiteralNext = 0;   // 1: the next ShowText shows markup characters as typed
  std::int16_t HelpLineShown = 0; // 1 while the sysop's key help is on rows 24-25
  std::int16_t CallerRows = 24;   // rows of the caller's screen, as its terminal answered
  // The row of the caller's cursor, as the last clear screen, position and
  // line ends sent left it: on a screen taller than the door's it can stand
  // below row 23.
  std::int16_t CallerCursorRow = 1;
  std::string Esc = "\x1b";
  std::string CrLf = "\r\n";
  std::string Blank = " ";
};

struct InputState {
  std::string InputResult;          // the last answer; "-1" after a time-out
  std::int16_t LastKeyCode = 0;
  std::int16_t KeepLine = 0;        // 1: the next GetInput ends without its line feed
  std::int16_t ChatActive = 0;      // 1 while the sysop chats
  std::int64_t LastActivity = 0;    // SessionSeconds of the last keystroke
  std::string TypeAhead;            // keys the caller typed while a screen was sent, oldest first
  // Ticks when the last answer ended by reaching its maximum length, until the next key.
  std::optional<Millis> FilledAt;
};

// The caller's time. TimeAllowed, MinutesUsed and TimeLeft are CallerInfo fields.
struct TimeState {
  std::int16_t DoorStartMinute = 0;
  std::int16_t TimeAdjust = 0;      // minutes taken by the sysop, less chat minutes given back
  std::int16_t MinutesInDoor = 0;
  std::int16_t IdleLimit = 0;       // seconds; below 60 counts as 300
  // The wall clock and the monotonic ticks when the session began. The session
  // reads its time of day as that wall time advanced by the ticks, so a clock
  // set back or forward (by hand, NTP, daylight saving) neither ends nor
  // stretches anything that is counted.
  Millis StartWall = 0;             // local time as MillisFromCivil
  Millis StartTicks = 0;
};

// The line the door was started with and what the configuration file said.
struct StartState {
  CommandLine Command{std::vector<std::string>{}};
  std::vector<std::string> DoorConfig;  // the configuration file's lines as read
  // The configuration file in the door's folder that gives the BBS's and the
  // sysop's names when a drop file stands in place of a configuration file;
  // empty: none is looked for.
  std::string SharedConfigName;
  std::int16_t FossilMode = 0;
  std::int16_t ComIrq = 0;
  std::int16_t FossilStatus = 0;
};

class Session {
 public:
  explicit Session(Platform platform) : platform(platform) {
    time.StartWall = MillisFromCivil(platform.clock.Now());
    time.StartTicks = platform.clock.Ticks();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Platform platform;
  ProgramInfo program;
  CallerInfo caller;
  DisplayState display;
  InputState input;
  TimeState time;
  StartState start;
  ErrorTrap trap;
  ScreenModel screen;  // the local screen, drawn on the sysop's terminal
  // How the session ends, once known: the first reason told holds.
  std::optional<console::SessionEnd> Ending;

  Comm& comm() { return *platform.comm; }
  // Records how the session ends and tells the consoles.
  void TellEnding(console::SessionEnd how) {
    if (!Ending) Ending = how;
    platform.terminal.SessionEnding(how);
  }
};

}  // namespace tessaly
