#include "tessaly/session/local_wait.hpp"

#include "tessaly/session/session.hpp"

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
    s.platform.waiter.WaitUntil(deadline, -1, s.platform.terminal.WaitHandle());
  }
}

void Delay(Session& s, Millis ms) {
  RefreshViews(s);
  s.platform.clock.Sleep(ms);
}

int RunProgram(Session& s, const ProgramRun& run) {
  s.comm().FlushOutput();
  return s.platform.processes.Run(run);
}

int RunSysopShell(Session& s) {
  s.comm().FlushOutput();
  SysopTerminal& terminal = s.platform.terminal;
  // F5 typed at a console: the shell runs in that console's terminal. Never
  // here then: the door's own streams may be the caller's line.
  if (terminal.RunShellAtConsole()) return 0;
  terminal.Suspend();
  int status = 0;
  try {
    status = s.platform.processes.RunShell();
  } catch (...) {
    terminal.Resume();
    throw;
  }
  terminal.Resume();
  return status;
}

}  // namespace tessaly
