#include "session/session_time.hpp"

#include "session/session.hpp"

namespace tessaly {
namespace {

constexpr std::int32_t kSecondsPerDay = 86400;
constexpr int kMinutesPerDay = 1440;

int Wrapped(std::int32_t difference, std::int32_t period) {
  return static_cast<int>((difference % period + period) % period);
}

}  // namespace

std::int32_t SecondsToday(const Session& s) {
  const CivilTime now = s.platform.clock.Now();
  return now.hour * 3600 + now.minute * 60 + now.second;
}

int MinuteToday(const Session& s) {
  const CivilTime now = s.platform.clock.Now();
  return now.hour * 60 + now.minute;
}

std::int32_t SecondsSince(const Session& s, std::int32_t earlier) {
  return Wrapped(SecondsToday(s) - earlier, kSecondsPerDay);
}

int MinutesSince(const Session& s, int earlier) {
  return Wrapped(MinuteToday(s) - earlier, kMinutesPerDay);
}

void ComputeTimeLeft(Session& s) {
  int now = MinuteToday(s);
  if (now < s.time.DoorStartMinute) now += 1440;  // the door ran past midnight
  s.time.MinutesInDoor = static_cast<std::int16_t>(now - s.time.DoorStartMinute);
  int used = now - s.caller.LogonMinute;
  if (used < 0) used += 1440;
  s.caller.MinutesUsed = static_cast<std::int16_t>(used);
  const int left = s.caller.TimeAllowed - s.time.TimeAdjust - s.time.MinutesInDoor;
  s.caller.TimeLeft = static_cast<std::int16_t>(left > 0 ? left : 0);
}

}  // namespace tessaly
