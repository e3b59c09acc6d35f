#pragma once
// Opening the caller's line as the session's settings say.

#include <string_view>

namespace tessaly {

class Session;

// Opens (or, with reopen, re-opens) the port of s.caller.ComPort. Through the
// FOSSIL-style driver (/FD) a missing driver ends the session with
// "Fossil driver not initialized!".
void OpenCallerLine(Session& s, bool reopen = false);

// A door that will not start tells a caller on standard input and output why,
// in one plain line, and lets the line go again. Nothing when those streams
// cannot be opened as the line.
void TellCallerOnStandardStreams(Session& s, std::string_view line);

}  // namespace tessaly
