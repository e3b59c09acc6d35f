#pragma once
// Clock arithmetic over the session: seconds and minutes of the day, elapsed
// time counted through midnight, and the caller's time left.

#include <cstdint>

namespace tessaly {

class Session;

// Seconds since midnight by the clock text; wraps to 0 at midnight.
std::int32_t SecondsToday(const Session& s);

// Minutes since midnight by the clock (hours x 60 + minutes).
int MinuteToday(const Session& s);
// Seconds from `earlier` (a SecondsToday value) to now, counted through
// midnight: a wait begun at 23:59 still ends.
std::int32_t SecondsSince(const Session& s, std::int32_t earlier);
// Minutes from `earlier` (a MinuteToday value) to now, counted through midnight.
int MinutesSince(const Session& s, int earlier);

// MinutesInDoor, MinutesUsed and TimeLeft from the clock (every status-bar refresh does it).
void ComputeTimeLeft(Session& s);
}  // namespace tessaly
