#pragma once
// Telnet on the caller's line: a layer over any line that takes the protocol
// off the input and puts it on the output, so the door sees only the
// caller's keys and sends plain bytes.

#include <memory>

#include "tessaly/platform/line/comm.hpp"

namespace tessaly {

// How the layer starts on a freshly opened line.
enum class TelnetStart {
  kAnswerOnly,  // the BBS negotiated already (a DOOR32.SYS socket)
  kNegotiate,   // nothing was negotiated: WILL ECHO, WILL SGA, BINARY both ways
};

// Commands and subnegotiations from the caller never reach the door; IAC IAC
// is one 0xFF; CR NUL and CR LF are one CR. Every 0xFF sent goes out doubled.
// Requests are answered keeping ECHO and SGA on the door's side, BINARY both
// ways, NAWS and TTYPE as the caller has them; others are refused. Carrier,
// re-opening and flushing are the inner line's. A transfer program gets pipes
// of its own, relayed to the caller with telnet taken off and put on, every
// byte as it is (no Enter rule).
std::unique_ptr<Comm> MakeTelnetLine(std::unique_ptr<Comm> inner, TelnetStart start);

}  // namespace tessaly
