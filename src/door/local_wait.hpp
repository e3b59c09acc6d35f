#pragma once
// Waiting without spinning: the sysop's view and the line's output are brought
// up to date first, then the process sleeps until a key or the deadline.

#include <string>

#include "platform/clock.hpp"

namespace tessaly {

class Session;

// Pushes out the caller's bytes and draws what changed on the sysop's terminal.
void RefreshViews(Session& s);

// Waits up to `ms` for a local key; returns it, or "" when the time ran out.
std::string WaitForLocalKey(Session& s, Millis ms);

// A plain delay (the views are refreshed first).
void Delay(Session& s, Millis ms);

}  // namespace tessaly
