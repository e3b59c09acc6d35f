#pragma once
// Every way out of a session: farewell, drop file written back, port released.

#include <string_view>

namespace tessaly {

class Session;

// mode "Y" (any case) says goodbye to the caller first. Never returns.
[[noreturn]] void EndDoor(Session& s, std::string_view mode);

// The fatal messages of start-up and session end: bell, cleared local screen,
// the ERROR! banner and `line` at row 20, column 20, on the local screen only.
void ShowFatalBanner(Session& s, std::string_view line);

}  // namespace tessaly
