#pragma once
// Opening the caller's line as the session's settings say.

namespace tessaly {

class Session;

// Opens (or, with reopen, re-opens) the port of s.caller.ComPort. Through the
// FOSSIL-style driver (/FD) a missing driver ends the session with
// "Fossil driver not initialized!".
void OpenCallerLine(Session& s, bool reopen = false);

}  // namespace tessaly
