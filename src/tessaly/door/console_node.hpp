#pragma once
// A door session open to the sysop's consoles (`nexal WATCH n`).

#include <string>

namespace tessaly {

class Session;

// Lets consoles attach to this session's node: called once the caller's line
// is open. A node that cannot listen goes on without consoles; a sysop who
// sees no drawn screen is told why on standard error.
void ListenForConsoles(Session& s);

// Ends the start of a session whose drop file gave a node number outside
// the node numbers (1-32767), saying so: its consoles could not find it.
void CheckNodeNumber(Session& s);
// The caller's line as the sysop knows it: the device, the handed-over
// streams or the inherited handle, and the speed the board said; "local".
std::string CallerLineName(const Session& s);

}  // namespace tessaly
