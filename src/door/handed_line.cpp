/*
 * Accepts the line handed over in DOOR32.SYS only when its comm type is serial or socket and its
 * handle is not negative, then, where the platform offers a selector, makes the line it returns
 * the session's comm. Any refusal shows the reason locally, logs it under code 52 and ends the
 * program.
 */
#include "door/handed_line.hpp"

#include <string>

#include "door/error_trap.hpp"
#include "door/local_wait.hpp"
#include "door/start_door.hpp"
#include "platform/numbers.hpp"
#include "platform/text_files.hpp"
#include "session/session.hpp"

namespace tessaly {
namespace {

constexpr Millis kMessageDelay = 3000;
constexpr std::int16_t kBadFileNumber = 52;

[[noreturn]] void Refuse(Session& s, const std::string& why) {
  const std::string message = "DOOR32.SYS: " + why;
  s.screen.Beep();
  s.screen.WindowNewLine();
  ShowLocalLines(s, {message});
  Delay(s, kMessageDelay);
  // The log writes have their own catch so that a failed append still reaches the ProgramEnd
  // below; the record carries StartDoor's last checkpoint.
  try {
    AppendTextLine(
        s.platform.files, kErrorLogName,
        ErrorLogRecord(kBadFileNumber, s.trap.Last(Module::kStartDoor), s.platform.clock.Now()));
    AppendTextLine(s.platform.files, kErrorLogName, message);
  } catch (...) {
    // The message has been shown; a log that cannot be written does not hold the door.
  }
  throw ProgramEnd{kExitStartFailure};
}

}  // namespace

void TakeHandedLine(Session& s) {
  const CallerInfo& c = s.caller;
  if (c.Door32Comm != kDoor32Serial && c.Door32Comm != kDoor32Socket)
    Refuse(s, "line 1 is not a comm type of 0 (local), 1 (serial) or 2 (telnet)");
  if (c.Door32Handle < 0) Refuse(s, "line 2 is not the number of an open handle");
  // Without a selector the handle is only checked, and the session keeps the comm it already has.
  if (!s.platform.select_handed_line) return;
  std::string problem;
  Comm* line = s.platform.select_handed_line(c.Door32Comm, c.Door32Handle, problem);
  if (line == nullptr) Refuse(s, "handle " + TrimmedNumber(c.Door32Handle) + " " + problem);
  s.platform.comm = line;
}

}  // namespace tessaly
