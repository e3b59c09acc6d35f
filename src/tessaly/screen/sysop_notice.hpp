#pragma once
// A plain line for a sysop who sees no drawn local screen (a door run in the
// background by its board): on standard error, led by the program's name, so
// that a board's log shows which program spoke.

#include <string_view>

namespace tessaly {

class Session;

// "nexal: " + line, unless the sysop's screen is drawn (he reads it there).
void TellSysop(Session& s, std::string_view line);

}  // namespace tessaly
