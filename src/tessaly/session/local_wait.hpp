#pragma once
// Waiting without spinning: the sysop's view and the line's output are brought
// up to date first, then the process sleeps until a key or the deadline.

#include <string>

#include "tessaly/platform/processes/process.hpp"
#include "tessaly/platform/time/clock.hpp"

namespace tessaly {

class Session;

// Pushes out the caller's bytes and draws what changed on the sysop's terminal.
void RefreshViews(Session& s);

// Waits up to `ms` for a local key; returns it, or "" when the time ran out.
std::string WaitForLocalKey(Session& s, Millis ms);

// A plain delay (the views are refreshed first).
void Delay(Session& s, Millis ms);

// Every step that blocks goes through here, and each pushes out what the
// caller has yet to receive first: a program run, a sleep, a wait.

// Runs a program (a protocol transfer) and waits for it; see ProcessRunner::Run.
int RunProgram(Session& s, const ProgramRun& run);
// Runs the sysop's shell where the sysop typed F5 (the local terminal, handed
// over meanwhile, or a console's) and waits for it.
int RunSysopShell(Session& s);

}  // namespace tessaly
