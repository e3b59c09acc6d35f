/*
 * Starts the door: it checks the DOS version, resets time and display state, reads the command
 * line, then fills local defaults for LOCAL or reads a configuration file or a directly named drop
 * file, reads that drop file by its type and completes the board and sysop names. It then checks
 * writability, draws the status bar and, for a remote caller, selects and opens the line and
 * listens for consoles. Checkpoints passed under the kStartDoor trap name the step that failed.
 * EndStart and NoConfigurationFile end the program by throwing ProgramEnd, which Trapped passes
 * through unreported.
 */
#include "tessaly/door/start_door.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <utility>

#include "tessaly/door/comm_line.hpp"
#include "tessaly/door/console_node.hpp"
#include "tessaly/door/drop_file_reading.hpp"
#include "tessaly/door/end_door.hpp"
#include "tessaly/door/error_trap.hpp"
#include "tessaly/door/handed_line.hpp"
#include "tessaly/door/input_loop.hpp"
#include "tessaly/door/time_keeping.hpp"
#include "tessaly/door/write_rights.hpp"
#include "tessaly/dropfiles/line_format.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/platform/files/dos_names.hpp"
#include "tessaly/screen/status_bar.hpp"
#include "tessaly/screen/sysop_notice.hpp"
#include "tessaly/session/local_wait.hpp"
#include "tessaly/session/session.hpp"
#include "tessaly/session/session_time.hpp"

namespace tessaly {
namespace {

// How long a start-up message stays on screen before the program ends; 62 is the code raised when
// the configuration file has fewer than four lines.
constexpr Millis kMessageDelay = 3000;
constexpr std::int16_t kInputPastEnd = 62;

// The names told when neither the door's folder nor the drop file gives them.
constexpr const char* kPlainBbsName = "the BBS";
constexpr const char* kPlainSysopName = "Sysop";

// The names boards give their drop files; DORINFOx.DEF is matched apart.
constexpr std::array<const char*, 9> kDropFileNames = {
    "PCBOARD.SYS",  "USERS.SYS",  "DOOR.SYS",   "CALLINFO.BBS", "SFDOORS.DAT",
    "USERINFO.DAT", "GTUSER.BBS", "TRIBBS.SYS", "DOOR32.SYS"};

// Each marker found in a drop-file path is replaced by the environment variable beside it, or by
// nothing when the variable is unset.
constexpr std::array<std::pair<const char*, const char*>, 4> kMarkers = {{
    {"%PCBDRIVE%", "PCBDRIVE"},
    {"%PCBDIR%", "PCBDIR"},
    {"%PCBNODE%", "PCBNODE"},
    {"%WCNODEID%", "WCNODEID"},
}};

void TakeCommandLine(Session& s) {
  const CommandLine& command = s.start.Command;
  s.start.FossilMode = command.Has("/FD") ? 1 : 0;
  s.start.ComIrq = InterruptLine(command, s.platform.environment);
}

// LastCallDate is built as mmddyy from the mm-dd-yyyy text: characters 0-1, 3-4 and 8-9. BaudRate
// "LOCAL" keeps LocalMode at 1 when StartDoor recomputes it.
void SetLocalDefaults(Session& s) {
  CallerInfo& c = s.caller;
  const CivilTime now = s.platform.clock.Now();
  c.UserName = "SysOp";
  c.UserFirstName = "SysOp";
  c.TimeAllowed = 999;
  c.TimesOn = 1;
  c.BbsName = "Local";
  c.ComPort = 1;
  c.NodeNumber = 1;
  s.display.LocalMode = 1;
  c.LocalDisplay = -1;
  LogonFromClock(now, c);
  const std::string today = DateText(now);  // mm-dd-yyyy
  c.LastCallDate = today.substr(0, 2) + today.substr(3, 2) + today.substr(8, 2);
  c.BaudRate = "LOCAL";
  c.PortRate = "LOCAL";
  c.AnsiMode = -1;
  c.ColorMode = -1;
}

// Ends through ProgramEnd with the start-failure status after a banner and a pause, rather than
// through EndStart's window lines.
[[noreturn]] void NoConfigurationFile(Session& s) {
  ShowFatalBanner(s, "No Configuration file has been specified!");
  Delay(s, kMessageDelay);
  throw ProgramEnd{kExitStartFailure};
}

[[noreturn]] void UnknownDropFile(Session& s) {
  EndStart(s, {"Configuration error!  You must specify the path to one of the following:",
               "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,",
               "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, TRIBBS.SYS or DOOR32.SYS"});
}

void ReadConfiguration(Session& s, const std::string& path) {
  s.trap.Pass(Module::kStartDoor, 10);
  try {
    s.start.DoorConfig = ReadLeadingLines(s.platform.files, path, 6);
  } catch (const PlatformError& e) {
    throw e.Retold("the configuration file");
  }
  const std::vector<std::string>& lines = s.start.DoorConfig;
  if (lines.size() < 4)
    throw DoorFailure(kInputPastEnd, "the configuration file " + s.platform.files.FullPath(path) +
                                         " has fewer than 4 lines");
  CallerInfo& c = s.caller;
  c.DropFilePath = ExpandMarkers(Trim(lines[0]), s.platform.environment);
  c.BbsName = Trim(lines[1]);
  c.SysopFirstName = Trim(lines[2]);
  c.SysopLastName = Trim(lines[3]);
  c.SysopName = c.SysopFirstName + " " + c.SysopLastName;
}

// A drop file named on the command line: one line for every node. The door's
// folder may hold a configuration file of the same form; its lines 2 to 4
// name the BBS and the sysop, and lines 5 and 6 serve GTUSER.BBS as ever.
void TakeDropFileArgument(Session& s, const std::string& path) {
  // DoorConfig keeps the lines as read, so TakeGtUserLine sees their true count; only the local
  // copy is padded to four, leaving absent names empty for CompleteBoardNames to fill.
  s.trap.Pass(Module::kStartDoor, 10);
  CallerInfo& c = s.caller;
  c.DropFilePath = ExpandMarkers(path, s.platform.environment);
  const std::string& shared = s.start.SharedConfigName;
  if (shared.empty() || !s.platform.files.Exists(shared)) return;
  s.start.DoorConfig = ReadLeadingLines(s.platform.files, shared, 6);
  std::vector<std::string> lines = s.start.DoorConfig;
  lines.resize(std::max<std::size_t>(lines.size(), 4));
  c.BbsName = Trim(lines[1]);
  c.SysopFirstName = Trim(lines[2]);
  c.SysopLastName = Trim(lines[3]);
}

// Names the door's folder left blank: from the drop file where its form gives
// them, else plain ones.
void CompleteBoardNames(Session& s) {
  CallerInfo& c = s.caller;
  const std::int16_t type = c.DropFileType;
  // DOOR32.SYS's line 4 names the board's software, not the board.
  if (c.BbsName.empty() && (type == kDorInfoDef || type == kTriBbsSys))
    c.BbsName = Trim(c.BoardName);
  if (c.BbsName.empty()) c.BbsName = kPlainBbsName;
  // TRIBBS.SYS's reader has taken its sysop line already, and gives it back as read.
  if (type == kTriBbsSys) return;
  if (c.SysopFirstName.empty() && c.SysopLastName.empty()) {
    if (type == kDorInfoDef) {
      c.SysopFirstName = Trim(c.BoardSysopFirst);
      c.SysopLastName = Trim(c.BoardSysopLast);
    } else if (const std::string named = Trim(c.BbsSysopName); !named.empty()) {
      // The name splits at its first blank: "A B C" gives first name "A" and last name "B C"; with
      // no blank it is all first name.
      const std::size_t blank = named.find(' ');
      c.SysopFirstName = named.substr(0, blank);
      c.SysopLastName = blank == std::string::npos ? "" : Trim(named.substr(blank + 1));
    }
  }
  if (c.SysopFirstName.empty() && c.SysopLastName.empty()) c.SysopFirstName = kPlainSysopName;
  // Trimmed so a lone first name carries no trailing blank.
  c.SysopName = Trim(c.SysopFirstName + " " + c.SysopLastName);
}

// GTUSER.BBS names no port or node: configuration lines 5 and 6 do, 1 when absent or below.
void TakeGtUserLine(Session& s) {
  const std::vector<std::string>& lines = s.start.DoorConfig;
  // A line present but below 1 also gives 1: "0" or "-2" sets port or node to 1, as does a
  // configuration of five lines for the node.
  auto value = [&](std::size_t n) -> std::int16_t {
    const std::int16_t v = lines.size() >= n ? Int16Value(lines[n - 1]) : 1;
    return v < 1 ? 1 : v;
  };
  s.caller.ComPort = value(5);
  s.caller.NodeNumber = value(6);
}

void ReadDropFile(Session& s) {
  auto pass = [&](std::int16_t checkpoint) { s.trap.Pass(Module::kStartDoor, checkpoint); };
  // Each reader passes its own checkpoint first, so a failure inside it is reported with the
  // drop-file type being read.
  switch (DropFileTypeForPath(s.caller.DropFilePath)) {
    case kPcboardSys:
      pass(11);
      ReadPcboardSys(s);
      break;
    case kUsersSys:
      pass(12);
      ReadUsersSys(s);
      break;
    case kDoorSys:
      pass(13);
      ReadDoorSys(s);
      break;
    case kCallInfoBbs:
      pass(14);
      ReadCallInfo(s);
      break;
    case kDorInfoDef:
      pass(15);
      ReadDorInfo(s);
      break;
    case kSfDoorsDat:
      pass(16);
      ReadSfDoors(s);
      break;
    case kUserInfoDat:
      pass(17);
      // USERINFO.DAT is read on top of the DOOR.SYS beside it, whose path replaces the twelve
      // characters of USERINFO.DAT.
      ReadDoorSys(s, ReplaceTail(s.caller.DropFilePath, 12, "DOOR.SYS"));
      pass(18);
      ReadUserInfo(s);
      break;
    case kGtUserBbs:
      pass(19);
      TakeGtUserLine(s);
      pass(20);
      ReadGtUser(s);
      break;
    case kTriBbsSys:
      pass(21);
      ReadTriBbs(s);
      break;
    case kDoor32Sys:
      pass(22);
      ReadDoor32Sys(s);
      break;
    default:
      UnknownDropFile(s);
  }
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

// Each line goes to the local window and also, through TellSysop, to a sysop without a drawn
// screen.
void ShowLocalLines(Session& s, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) {
    s.screen.WindowWrite(line);
    s.screen.WindowNewLine();
    TellSysop(s, line);
  }
}

// Ends with the start-failure status after a beep and a pause; Trapped rethrows ProgramEnd, so
// this is never logged as a run-time failure.
void EndStart(Session& s, const std::vector<std::string>& lines) {
  s.screen.Beep();
  s.screen.WindowNewLine();
  for (const std::string& line : lines) ShowLocalLines(s, {line});
  Delay(s, kMessageDelay);
  throw ProgramEnd{kExitStartFailure};
}

// Unlike the other start-up refusals, a DOS below the least major version ends through EndDoor.
void CheckDosVersion(Session& s, int major_version) {
  if (major_version >= kLeastDosMajorVersion) return;
  s.screen.Beep();
  s.screen.SetWindow(1, kScreenRows);
  s.screen.ClearWindow();
  s.screen.WindowNewLine();
  ShowLocalLines(s, {"This program requires the use of DOS 3.x and above!!"});
  s.screen.Beep();
  Delay(s, kMessageDelay);
  EndDoor(s, "N");
}

// Markers match in any case since each search runs on an upper-cased copy, rebuilt after every
// replacement so offsets stay right; only the first occurrence of each marker is replaced.
std::string ExpandMarkers(std::string line, const Environment& env) {
  for (const auto& [marker, variable] : kMarkers) {
    const std::size_t at = Upper(line).find(marker);
    if (at == std::string::npos) continue;
    line.replace(at, std::string_view(marker).size(), env.Get(variable).value_or(""));
  }
  return line;
}

// Names match by ending, in this order, so "XDOOR.SYS" reads as DOOR.SYS; DORINFO is looked for
// only in the last twelve characters, so a folder named DORINFO higher in the path does not match.
std::int16_t DropFileTypeForPath(std::string_view path) {
  const std::string name = Upper(path);
  const std::string_view last12 =
      std::string_view(name).substr(name.size() - std::min<std::size_t>(12, name.size()));
  if (EndsWith(name, "PCBOARD.SYS")) return kPcboardSys;
  if (EndsWith(name, "USERS.SYS")) return kUsersSys;
  if (EndsWith(name, "DOOR.SYS")) return kDoorSys;
  if (EndsWith(name, "CALLINFO.BBS")) return kCallInfoBbs;
  if (last12.find("DORINFO") != std::string_view::npos) return kDorInfoDef;
  if (EndsWith(name, "SFDOORS.DAT")) return kSfDoorsDat;
  if (EndsWith(name, "USERINFO.DAT")) return kUserInfoDat;
  if (EndsWith(name, "GTUSER.BBS")) return kGtUserBbs;
  if (EndsWith(name, "TRIBBS.SYS")) return kTriBbsSys;
  if (EndsWith(name, "DOOR32.SYS")) return kDoor32Sys;
  return kNoDropFile;
}

// Unlike DropFileTypeForPath, the whole file name must match; StartDoor uses this to tell a drop
// file from a configuration file on the command line.
bool IsDropFileName(std::string_view path) {
  const std::string name = Upper(SplitPath(path).name);
  for (const char* known : kDropFileNames) {
    if (name == known) return true;
  }
  // DORINFO1.DEF, DORINFO2.DEF ... DORINFOA.DEF: the node in one character.
  return name.size() == 12 && name.starts_with("DORINFO") && name.ends_with(".DEF") &&
         std::isalnum(static_cast<unsigned char>(name[7]));
}

// No '/' or '*' in the keyword text gives 0; %IRQ% takes the IRQ variable.
std::int16_t InterruptLine(const CommandLine& command, const Environment& env) {
  const std::string& words = command.KeywordText();
  if (words.find_first_of("/*") == std::string::npos) return 0;
  if (command.Has("%IRQ%")) return Int16Value(env.Get("IRQ").value_or(""));
  // The line's own switches (/TELNET, /UTF8) are not interrupt lines: look past them.
  std::size_t slash = words.find('/');
  while (slash != std::string::npos &&
         (words.compare(slash, 7, "/TELNET") == 0 || words.compare(slash, 5, "/UTF8") == 0)) {
    slash = words.find('/', slash + 1);
  }
  // The two characters after the first other slash are read: "/TELNET /5" reads "5". With no such
  // slash the text's first two characters are read.
  return Int16Value(slash == std::string::npos ? words.substr(0, 2) : words.substr(slash + 1, 2));
}

void StartDoor(Session& s) {
  Trapped(s, Module::kStartDoor, [&] {
    s.trap.Pass(Module::kStartDoor, 1);
    CheckDosVersion(s);

    s.time.TimeAdjust = 0;
    s.display.CrLf = "\r\n";
    s.display.Esc = "\x1b";
    s.display.Blank = " ";

    s.time.DoorStartMinute = static_cast<std::int16_t>(MinuteToday(s));
    s.input.LastActivity = SessionSeconds(s);
    s.display.CursorRow = 1;
    s.display.CursorColumn = 1;
    s.trap.Pass(Module::kStartDoor, 2);

    TakeCommandLine(s);
    s.trap.Pass(Module::kStartDoor, 3);
    if (s.start.Command.Has("LOCAL")) {
      SetLocalDefaults(s);
    } else {
      const std::string path = Trim(s.start.Command.ConfigPath());
      if (path.empty()) NoConfigurationFile(s);
      const bool drop_file_named = IsDropFileName(path);
      if (drop_file_named)
        TakeDropFileArgument(s, path);
      else
        ReadConfiguration(s, path);
      ReadDropFile(s);
      if (drop_file_named) CompleteBoardNames(s);
      CheckNodeNumber(s);
    }
    RefuseUnlessWritable(s);

    CallerInfo& c = s.caller;
    if (c.UserFirstName.empty() && c.UserName.find(' ') != std::string::npos)
      c.UserFirstName = BeforeFirstBlank(c.UserName);
    // Recomputed from the drop file's baud rate, so a board passing "LOCAL" runs without a line.
    s.display.LocalMode = c.BaudRate == "LOCAL" ? 1 : 0;

    ShowStatusBar(s);
    // The door's cursor is synced with the local screen after the status bar is drawn, so later
    // echo and word wrap start from the real position.
    s.display.CursorRow = static_cast<std::int16_t>(s.screen.CursorRow());
    s.display.CursorColumn = static_cast<std::int16_t>(s.screen.CursorColumn());

    if (!s.display.LocalMode) {
      s.trap.Pass(Module::kStartDoor, 99);
      // DOOR32.SYS hands over a descriptor; every other drop file has the line selected by port,
      // or standard streams with /FD.
      if (s.caller.DropFileType == kDoor32Sys)
        TakeHandedLine(s);
      else if (s.platform.select_line)
        s.platform.comm = s.platform.select_line(s.start.FossilMode == 1, s.caller.ComPort);
      OpenCallerLine(s);
    }
    if (!s.start.Command.Has("LOCAL")) ListenForConsoles(s);
  });
}

}  // namespace tessaly
