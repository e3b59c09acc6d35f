/*
 * Turns the session's wall time into seconds and minutes of the day and into elapsed time counted
 * through midnight, then works out the caller's minutes in the door, minutes used and time left.
 * Wall time is the start's wall time plus clock ticks since the start, so every figure here
 * follows the session's clock ticks.
 */
#include "session/session_time.hpp"

#include <algorithm>

#include "session/session.hpp"

namespace tessaly {
namespace {

constexpr std::int32_t kSecondsPerDay = 86400;
constexpr int kMinutesPerDay = 1440;

std::int64_t Wrapped(std::int64_t value, std::int64_t period) {
  // Always in 0 to period-1, even for a negative value: Wrapped(-5, 1440) is 1435.
  return (value % period + period) % period;
}

// Integer division rounding towards minus infinity.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  // For a = -1500 and b = 1000, Wrapped gives 500, so (-1500 - 500) / 1000 is -2, not the -1 that
  // plain division gives.
  return (a - Wrapped(a, b)) / b;
}

}  // namespace

std::int32_t MinutesLeftUnclamped(const Session& s) {
  return std::int32_t{s.caller.TimeAllowed} - s.time.TimeAdjust - s.time.MinutesInDoor;
}

Millis SessionMillis(const Session& s) {
  // The wall time at the start moved on by the ticks counted since then.
  return s.time.StartWall + (s.platform.clock.Ticks() - s.time.StartTicks);
}

std::int32_t SecondsToday(const Session& s) {
  return static_cast<std::int32_t>(Wrapped(FloorDiv(SessionMillis(s), 1000), kSecondsPerDay));
}

int MinuteToday(const Session& s) {
  return static_cast<int>(Wrapped(FloorDiv(SessionMillis(s), 60'000), kMinutesPerDay));
}

std::int32_t SecondsSince(const Session& s, std::int32_t earlier) {
  return static_cast<std::int32_t>(Wrapped(SecondsToday(s) - earlier, kSecondsPerDay));
}

int MinutesSince(const Session& s, int earlier) {
  return static_cast<int>(Wrapped(MinuteToday(s) - earlier, kMinutesPerDay));
}

Millis TicksAfterSeconds(const Session& s, std::int64_t seconds) {
  // The wall start of the second `seconds` from now, turned back into ticks: at 12,300 ms and
  // seconds 2 it is 14,000 ms.
  const Millis second_start = (FloorDiv(SessionMillis(s), 1000) + seconds) * 1000;
  return s.time.StartTicks + (second_start - s.time.StartWall);
}

void ComputeTimeLeft(Session& s) {
  int now = MinuteToday(s);
  if (now < s.time.DoorStartMinute) now += 1440;  // the door ran past midnight
  s.time.MinutesInDoor = static_cast<std::int16_t>(now - s.time.DoorStartMinute);
  // Counts from logon through midnight too: logon minute 1430, now minute 10 gives 20.
  int used = now - s.caller.LogonMinute;
  if (used < 0) used += 1440;
  s.caller.MinutesUsed = static_cast<std::int16_t>(used);
  const std::int32_t left = MinutesLeftUnclamped(s);
  // A negative balance shows as 0, and a large one as kMostMinutesLeft.
  s.caller.TimeLeft = static_cast<std::int16_t>(std::clamp(left, 0, kMostMinutesLeft));
}

}  // namespace tessaly
