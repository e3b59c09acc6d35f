#pragma once
// Whether the caller's terminal takes ANSI: ask it where its cursor is.

namespace tessaly {

class Session;

// Sets AnsiMode to -1 for a local session or a terminal that answers the
// cursor-position request; never sets it to 0. A terminal that answers is
// also asked how many rows its screen has, unless the line reported them.
void DetectGraphics(Session& s);

}  // namespace tessaly
