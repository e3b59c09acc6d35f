#pragma once
// Clock arithmetic over the session: seconds and minutes of the day, elapsed
// time counted through midnight, and the caller's time left. The time of day
// here is the session's own: the wall clock at the start advanced by the
// monotonic ticks, so stepping the wall clock changes no elapsed time.

#include <cstdint>

#include "tessaly/platform/time/clock.hpp"

namespace tessaly {

class Session;

// Local time as milliseconds (as MillisFromCivil) by the session's clock.
Millis SessionMillis(const Session& s);

// Seconds since midnight by the session's clock; wraps to 0 at midnight.
std::int32_t SecondsToday(const Session& s);

// Minutes since midnight by the session's clock (hours x 60 + minutes).
int MinuteToday(const Session& s);
// Seconds on the session's clock, counted on through every midnight: what
// LastActivity holds.
std::int64_t SessionSeconds(const Session& s);
// Seconds from `earlier` (a SessionSeconds value) to now: a wait begun at
// 23:59 still ends, and one begun a day ago counts the day.
std::int32_t SecondsSince(const Session& s, std::int64_t earlier);
// Minutes from `earlier` (a MinuteToday value) to now, counted through midnight.
int MinutesSince(const Session& s, int earlier);

// The tick at which SecondsToday has moved on by `seconds` (1: the next second begins).
Millis TicksAfterSeconds(const Session& s, std::int64_t seconds);

// The most minutes a drop file can hand back (a 16-bit field).
inline constexpr std::int32_t kMostMinutesLeft = 32767;

// TimeAllowed - TimeAdjust - MinutesInDoor, counted wide: may lie outside 0..32767.
std::int32_t MinutesLeftUnclamped(const Session& s);

// MinutesInDoor, MinutesUsed and TimeLeft from the clock (every status-bar refresh does it);
// TimeLeft is kept within 0..kMostMinutesLeft.
void ComputeTimeLeft(Session& s);
}  // namespace tessaly
