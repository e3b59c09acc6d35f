#pragma once
// A door session open to the sysop's consoles (`nexal WATCH n`).

namespace tessaly {

class Session;

// Lets consoles attach to this session's node: called once the caller's line
// is open. A node that cannot listen goes on without consoles; a sysop who
// sees no drawn screen is told why on standard error.
void ListenForConsoles(Session& s);

}  // namespace tessaly
