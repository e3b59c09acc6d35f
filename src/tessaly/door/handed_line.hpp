#pragma once
// The caller's line a DOOR32.SYS hands over as an inherited descriptor.

namespace tessaly {

class Session;

// Installs the handed-over line as the session's line; with /FD the line is
// standard input and output instead, whatever the handle says. A comm type or
// handle the door cannot use, a descriptor that is not open or not what the
// comm type says: the reason on the local screen (and to a sysop without a
// drawn screen), a record and the reason in the error log, and the program
// ends with a non-zero status. No handle at all without /FD: the reason also
// goes, as one plain line, to the caller on standard input and output.
void TakeHandedLine(Session& s);

}  // namespace tessaly
