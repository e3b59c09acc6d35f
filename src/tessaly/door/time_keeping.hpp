#pragma once
// The caller's time, the idle limit and the carrier.

#include <cstdint>

namespace tessaly {

class Session;

// Idle limit, time left and the port's re-open in long pauses; may end the session.
void CheckTime(Session& s);
// Seconds from the current one until CheckTime next has something to do for a
// caller who does nothing (the idle limit, a re-open window); 0: the next pass.
std::int32_t SecondsUntilTimeCheckDue(const Session& s);
// SIGHUP ends the session as a carrier loss, SIGTERM with the drop file
// written back and no farewell; otherwise returns.
void CheckStopSignals(Session& s);
// For loops that run long without asking the caller anything: a stop signal,
// or a caller whose carrier is gone, ends the session; otherwise returns.
void CheckStopAndCarrier(Session& s);
// The caller is gone: the local notice, then the end without farewell. Never returns.
[[noreturn]] void CarrierLost(Session& s);

}  // namespace tessaly
