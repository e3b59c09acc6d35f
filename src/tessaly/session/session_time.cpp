/*
 * Reads every time of day from the session's start wall clock advanced by monotonic ticks. It
 * wraps day values with a non-negative remainder and floor division, so negative millisecond
 * values still fall inside the day. ComputeTimeLeft recovers whole days from the ticks and writes
 * the caller's minutes back into the session.
 */
#include "tessaly/session/session_time.hpp"

#include <algorithm>
#include <cstdint>

#include "tessaly/session/session.hpp"

namespace tessaly {
namespace {

constexpr std::int32_t kSecondsPerDay = 86400;
constexpr int kMinutesPerDay = 1440;

// A non-negative remainder for a positive period: Wrapped(-5, 1440) is 1435, where % alone gives
// -5.
std::int64_t Wrapped(std::int64_t value, std::int64_t period) {
  return (value % period + period) % period;
}

// Integer division rounding towards minus infinity.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  // Taking off the non-negative remainder first makes the division exact: FloorDiv(-1500, 1000) is
  // (-1500 - 500) / 1000 = -2.
  return (a - Wrapped(a, b)) / b;
}

}  // namespace

std::int32_t MinutesLeftUnclamped(const Session& s) {
  return std::int32_t{s.caller.TimeAllowed} - s.time.TimeAdjust - s.time.MinutesInDoor;
}

Millis SessionMillis(const Session& s) {
  return s.time.StartWall + (s.platform.clock.Ticks() - s.time.StartTicks);
}

std::int32_t SecondsToday(const Session& s) {
  return static_cast<std::int32_t>(Wrapped(FloorDiv(SessionMillis(s), 1000), kSecondsPerDay));
}

int MinuteToday(const Session& s) {
  return static_cast<int>(Wrapped(FloorDiv(SessionMillis(s), 60'000), kMinutesPerDay));
}

std::int64_t SessionSeconds(const Session& s) {
  return FloorDiv(SessionMillis(s), 1000);
}

std::int32_t SecondsSince(const Session& s, std::int64_t earlier) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(SessionSeconds(s) - earlier, 0, INT32_MAX));
}

int MinutesSince(const Session& s, int earlier) {
  return static_cast<int>(Wrapped(MinuteToday(s) - earlier, kMinutesPerDay));
}

Millis TicksAfterSeconds(const Session& s, std::int64_t seconds) {
  // The start of the current session second plus `seconds`, mapped back to ticks: StartWall 500
  // with 1700 ticks elapsed is second 2, plus 1 is 3000, reached at StartTicks + 2500.
  const Millis second_start = (FloorDiv(SessionMillis(s), 1000) + seconds) * 1000;
  return s.time.StartTicks + (second_start - s.time.StartWall);
}

void ComputeTimeLeft(Session& s) {
  // The clock's minutes since the door started, through midnight; the
  // session's ticks say how many whole days lie in between besides.
  const std::int64_t since_start = Wrapped(MinuteToday(s) - s.time.DoorStartMinute, kMinutesPerDay);
  const std::int64_t ticked = FloorDiv(s.platform.clock.Ticks() - s.time.StartTicks, 60'000);
  // Tick minutes less clock minutes lie near a whole number of days, and adding half a day rounds
  // them: 1450 ticked and 10 on the clock give 1 day.
  const std::int64_t days = FloorDiv(ticked - since_start + kMinutesPerDay / 2, kMinutesPerDay);
  const std::int64_t in_door = since_start + std::max<std::int64_t>(days, 0) * kMinutesPerDay;
  // The caller logged on before the door started, within the day before.
  const std::int64_t used =
      in_door + Wrapped(s.time.DoorStartMinute - s.caller.LogonMinute, kMinutesPerDay);
  s.time.MinutesInDoor = static_cast<std::int16_t>(std::min<std::int64_t>(in_door, INT16_MAX));
  s.caller.MinutesUsed = static_cast<std::int16_t>(std::min<std::int64_t>(used, INT16_MAX));
  const std::int32_t left = MinutesLeftUnclamped(s);
  s.caller.TimeLeft = static_cast<std::int16_t>(std::clamp(left, 0, kMostMinutesLeft));
}

}  // namespace tessaly
