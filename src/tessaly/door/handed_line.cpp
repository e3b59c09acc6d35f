#include "tessaly/door/handed_line.hpp"

#include <string>

#include "tessaly/door/comm_line.hpp"
#include "tessaly/door/error_trap.hpp"
#include "tessaly/door/start_door.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/files/text_files.hpp"
#include "tessaly/session/session.hpp"

namespace tessaly {
namespace {

constexpr std::int16_t kBadFileNumber = 52;

// The reason in the error log, then on the local screen and to a sysop
// without a drawn one; the program ends.
[[noreturn]] void EndRefused(Session& s, const std::string& message) {
  try {
    AppendTextLine(
        s.platform.files, kErrorLogName,
        ErrorLogRecord(kBadFileNumber, s.trap.Last(Module::kStartDoor), s.platform.clock.Now()));
    AppendTextLine(s.platform.files, kErrorLogName, message);
  } catch (...) {
    // The message is still shown; a log that cannot be written does not hold the door.
  }
  EndStart(s, {message});
}

[[noreturn]] void Refuse(Session& s, const std::string& why) {
  EndRefused(s, "DOOR32.SYS: " + why);
}

// A board that cannot hand a line over writes no handle (ENiGMA's -1) and
// puts the caller on the door's standard streams; /FD says so. Without it the
// caller, who is most likely there, hears why in one line.
[[noreturn]] void RefuseNoHandle(Session& s) {
  const std::string message = s.caller.DropFilePath +
                              " hands over no line (no handle on line 2): add /FD to the "
                              "door's command line to take the line on standard input and output";
  TellCallerOnStandardStreams(s, "nexal: " + message);
  EndRefused(s, message);
}

}  // namespace

void TakeHandedLine(Session& s) {
  const CallerInfo& c = s.caller;
  // With /FD the line is standard input and output, whatever handle the file gives.
  if (s.start.FossilMode == 1) {
    if (s.platform.select_line) s.platform.comm = s.platform.select_line(true, c.ComPort);
    return;
  }
  if (c.Door32Comm != kDoor32Serial && c.Door32Comm != kDoor32Socket)
    Refuse(s, "line 1 is not a comm type of 0 (local), 1 (serial) or 2 (telnet)");
  if (c.Door32Handle < 0) RefuseNoHandle(s);
  if (!s.platform.select_handed_line) return;
  std::string problem;
  Comm* line = s.platform.select_handed_line(c.Door32Comm, c.Door32Handle, problem);
  if (line == nullptr) Refuse(s, "handle " + TrimmedNumber(c.Door32Handle) + " " + problem);
  s.platform.comm = line;
}

}  // namespace tessaly
