/*
 * Each wait, delay or child process first sends the caller's queued bytes, so output is not held
 * back while the door is not looping.
 */
#include "door/local_wait.hpp"

#include "session/session.hpp"

namespace tessaly {

void RefreshViews(Session& s) {
  // The caller's bytes first: the sysop's redraw must not add to the echo delay.
  s.comm().FlushOutput();
  s.platform.terminal.Draw(s.screen);
}

std::string WaitForLocalKey(Session& s, Millis ms) {
  Clock& clock = s.platform.clock;
  const Millis deadline = clock.Ticks() + ms;
  for (;;) {
    RefreshViews(s);
    std::string key = s.platform.terminal.ReadKey();
    if (!key.empty()) return key;
    if (clock.Ticks() >= deadline) return {};
    // Sleeps until the deadline or the terminal's handle wakes it; the loop then reads the key or
    // gives up.
    s.platform.waiter.WaitUntil(deadline, -1, s.platform.terminal.WaitHandle());
  }
}

void Delay(Session& s, Millis ms) {
  RefreshViews(s);
  s.platform.clock.Sleep(ms);
}

int RunProgram(Session& s, const ProgramRun& run) {
  // Pending output goes out before the process starts, so it is not held for the whole run.
  s.comm().FlushOutput();
  return s.platform.processes.Run(run);
}

int RunSysopShell(Session& s) {
  s.comm().FlushOutput();
  return s.platform.processes.RunShell();
}

}  // namespace tessaly
