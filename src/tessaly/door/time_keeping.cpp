/*
 * Enforces the caller's limits on each pass. CheckTime ends the session after IdleLimit seconds
 * without activity, or when TimeLeft falls below 2. Within two short idle windows it re-opens the
 * caller's port. SecondsUntilTimeCheckDue applies the same rules ahead of time, so a waiting loop
 * can sleep until a pass has work. CheckStopSignals and CheckStopAndCarrier end the session on a
 * stop signal or a dropped carrier, and CarrierLost shows a local notice before EndDoor.
 */
#include "tessaly/door/time_keeping.hpp"

#include <algorithm>

#include "tessaly/door/comm_line.hpp"
#include "tessaly/door/end_door.hpp"
#include "tessaly/door/input_loop.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/screen/primitives.hpp"
#include "tessaly/session/local_wait.hpp"
#include "tessaly/session/session.hpp"
#include "tessaly/session/session_time.hpp"

namespace tessaly {
namespace {

// Idle seconds at which the port is re-opened: from each start to 5 seconds on.
constexpr std::int32_t kReopenWindows[] = {50, 110};
// The windows are idle 50 to 55 and 110 to 115 seconds.
constexpr std::int32_t kReopenWindowLength = 5;

// Both bounds are inclusive: idle 55 is inside the first window, 56 is not.
bool InReopenWindow(std::int32_t idle) {
  for (std::int32_t start : kReopenWindows)
    if (idle >= start && idle <= start + kReopenWindowLength) return true;
  return false;
}

// Only a session that is in local mode and whose speed is "LOCAL" skips the re-opens.
bool ReopensLine(const Session& s) {
  return s.display.LocalMode == 0 || s.caller.BaudRate != "LOCAL";
}

// Re-opens the port in a long pause of the caller, as the door always did to
// wake a line that had gone quiet.
void ReopenLine(Session& s) {
  // A carrier found lost after the re-open ends the session. Otherwise LocalMode is set to 0, so
  // later passes keep treating the line as open.
  Delay(s, 2000);
  OpenCallerLine(s, /*reopen=*/true);
  if (s.comm().CarrierLost()) CarrierLost(s);
  s.display.LocalMode = 0;
}

}  // namespace

void CheckTime(Session& s) {
  s.trap.Pass(Module::kCheckTime, 1200);
  // A LastActivity below 1 is taken as never set, and the idle count starts now.
  if (s.input.LastActivity < 1) s.input.LastActivity = SessionSeconds(s);
  // Counted through midnight: a caller who walks away at 23:58 is still logged off.
  const std::int32_t idle = SecondsSince(s, s.input.LastActivity);
  // A limit under 60 seconds, zero included, becomes 300.
  if (s.time.IdleLimit < 60) s.time.IdleLimit = 300;

  if (idle > s.time.IdleLimit) {
    s.trap.Pass(Module::kCheckTime, 1205);
    s.TellEnding(console::SessionEnd::kIdle);
    const int limit = s.time.IdleLimit;
    LineFeed(s, 2);
    // The limit is shown as minutes and hundredths: 300 gives 5 and 0, 90 gives 1 and 50.
    ShowText(s,
             "Keyboard timeout after" + NumberText(limit / 60) + "." +
                 TrimmedNumber(limit % 60 * 100 / 60) + " minutes . . .",
             {.fore = 12, .beep = 1, .newLine = 1, .center = 1});
    Delay(s, 3000);
    EndDoor(s, "Y");
  }
  // With time still left the pass only restores the cursor and perhaps re-opens; below 2 it falls
  // through to the expiry message.
  if (s.caller.TimeLeft >= 2) {
    s.screen.MoveCursor(s.display.CursorRow, s.display.CursorColumn);
    if (InReopenWindow(idle) && ReopensLine(s)) {
      s.trap.Pass(Module::kCheckTime, 1207);
      ReopenLine(s);
    }
    return;
  }
  s.trap.Pass(Module::kCheckTime, 1210);
  s.TellEnding(console::SessionEnd::kTimeExpired);
  LineFeed(s, 1);
  ShowText(s, "Sorry, but your time has expired!",
           {.fore = 12, .beep = 1, .newLine = 1, .center = 1});
  EndDoor(s, "Y");
}

// Uses the same 300-second default as CheckTime without storing it. For example, with limit 300
// and idle 40, due is 261, cut to 10 by the window at 50.
std::int32_t SecondsUntilTimeCheckDue(const Session& s) {
  if (s.caller.TimeLeft < 2) return 0;  // the time is up: the next pass says so
  const std::int32_t idle = SecondsSince(s, s.input.LastActivity);
  const std::int32_t limit = s.time.IdleLimit < 60 ? 300 : s.time.IdleLimit;
  std::int32_t due = limit + 1 - idle;  // the limit passed
  if (ReopensLine(s)) {
    if (InReopenWindow(idle)) return 0;  // a re-open on every pass
    for (std::int32_t start : kReopenWindows)
      if (idle < start) due = std::min(due, start - idle);
  }
  return std::max(due, 0);
}

void CheckStopSignals(Session& s) {
  // No signal source installed means there is nothing to check.
  if (s.platform.signals == nullptr) return;
  switch (s.platform.signals->Requested()) {
    case StopSignal::kHangUp:
      CarrierLost(s);
    case StopSignal::kTerminate:
      s.TellEnding(console::SessionEnd::kStopped);
      EndDoor(s, "N");
    case StopSignal::kNone:
      return;
  }
}

void CheckStopAndCarrier(Session& s) {
  CheckStopSignals(s);
  // The carrier is only tested outside local mode.
  if (s.display.LocalMode == 0 && s.comm().CarrierLost()) CarrierLost(s);
}

void CarrierLost(Session& s) {
  s.TellEnding(console::SessionEnd::kCarrierLost);
  // The notice is drawn only when the local screen is on.
  if (s.caller.LocalDisplay == -1) {
    ClearScreen(s, 0);
    ScreenModel& screen = s.screen;
    screen.SetAttribute(MakeAttribute(12, 0));
    screen.MoveCursor(10, 20);
    screen.WindowWrite("Carrier lost ...");
    screen.SetAttribute(MakeAttribute(11, 0));
    screen.WindowWrite(" Loading " + s.caller.BbsName);
    screen.WindowNewLine();
  }
  EndDoor(s, "N");
}

}  // namespace tessaly
