#pragma once
// The caller's time, the idle limit and the carrier.

#include <cstdint>

namespace tessaly {

class Session;

// Minutes since midnight by the clock (hours x 60 + minutes).
int MinuteToday(const Session& s);
// Seconds from `earlier` (a SecondsToday value) to now, counted through
// midnight: a wait begun at 23:59 still ends.
std::int32_t SecondsSince(const Session& s, std::int32_t earlier);
// Minutes from `earlier` (a MinuteToday value) to now, counted through midnight.
int MinutesSince(const Session& s, int earlier);

// MinutesInDoor, MinutesUsed and TimeLeft from the clock (every status-bar refresh does it).
void ComputeTimeLeft(Session& s);
// Idle limit, time left and the port's re-open in long pauses; may end the session.
void CheckTime(Session& s);
// SIGHUP ends the session as a carrier loss, SIGTERM with the drop file
// written back and no farewell; otherwise returns.
void CheckStopSignals(Session& s);
// The caller is gone: the local notice, then the end without farewell. Never returns.
[[noreturn]] void CarrierLost(Session& s);

}  // namespace tessaly
