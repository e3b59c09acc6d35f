/*
 * Opens the caller's line from the session's port settings and checks the FOSSIL-style answer.
 * Separately, it can tell a caller on standard input and output why the door did not start. That
 * line is opened, written and closed again. Exceptions from this are swallowed.
 */
#include "tessaly/door/comm_line.hpp"

#include <exception>
#include <string>

#include "tessaly/door/end_door.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/screen/primitives.hpp"
#include "tessaly/screen/sysop_notice.hpp"
#include "tessaly/session/local_wait.hpp"
#include "tessaly/session/session.hpp"

namespace tessaly {

namespace {
constexpr std::int16_t kFossilSignature = 6484;
}

void TellCallerOnStandardStreams(Session& s, std::string_view line) {
  if (!s.platform.select_line) return;
  try {
    Comm* comm = s.platform.select_line(true, s.caller.ComPort);
    if (comm == nullptr) return;
    const PortSettings settings{.port = s.caller.ComPort, .fossil = true};
    // Writes only when Open answers with the signature; the line is closed whatever the answer.
    if (comm->Open(settings) == kFossilSignature) {
      comm->Send(std::string(line) + "\r\n");
      comm->FlushOutput();
    }
    comm->Close();
  } catch (const std::exception&) {
    // The sysop has the message; a line that cannot carry it changes nothing.
  }
}

void OpenCallerLine(Session& s, bool reopen) {
  // With FossilMode 1 the IRQ is passed as 0; otherwise the start's ComIrq is used.
  const bool fossil = s.start.FossilMode == 1;
  const PortSettings settings{.port = s.caller.ComPort,
                              .irq = fossil ? std::int16_t{0} : s.start.ComIrq,
                              .speed = 0,
                              .flow_control = 3,
                              .fossil = fossil};
  const std::int16_t answer = reopen ? s.comm().Reopen(settings) : s.comm().Open(settings);
  // Only the FOSSIL path looks at the answer, and it is kept in FossilStatus before the check.
  if (!fossil) return;
  s.start.FossilStatus = answer;
  if (answer == kFossilSignature) return;
  // A missing driver is shown to the caller and the sysop, left on screen for five seconds, then
  // the door ends.
  ClearScreen(s, 0);
  ShowText(s, "Fossil driver not initialized!",
           {.fore = 12, .blink = 1, .row = 10, .column = 1, .newLine = 1, .center = 1});
  TellSysop(s, "Fossil driver not initialized!");
  Delay(s, 5000);
  EndDoor(s, "Y");
}

}  // namespace tessaly
