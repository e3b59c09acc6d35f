#include "tessaly/platform/time/clock.hpp"

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace tessaly {

namespace {

constexpr Millis kMillisPerDay = 86'400'000;

// Integer division rounding towards minus infinity.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

CivilTime SystemClock::Now() const {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  CivilTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  // A leap second shows as :60 in some zones; DOS never had one.
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  t.millisecond = static_cast<int>(now.tv_nsec / 1'000'000);
  return t;
}

Millis SystemClock::Ticks() const {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<Millis>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void SystemClock::Sleep(Millis ms) {
  if (ms <= 0) return;
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1'000'000)};
  // A signal cuts nanosleep short; sleep on for what is left.
  while (nanosleep(&left, &left) == -1 && errno == EINTR) {
  }
}

std::string DateText(const CivilTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.month, t.day, t.year);
  return text;
}

std::string TimeText(const CivilTime& t) {
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

// The calendar is counted from 1 March of year 0, so that the leap day falls at
// the end of a counting year and every 400-year cycle has the same 146097 days.
std::int64_t DaysFromCivil(int year, int month, int day) {
  const std::int64_t march_year = month <= 2 ? year - 1 : year;
  const std::int64_t cycle = FloorDiv(march_year, 400);
  const std::int64_t year_in_cycle = march_year - cycle * 400;  // 0..399
  const std::int64_t months_after_march = (month + 9) % 12;     // March 0 .. February 11
  const std::int64_t day_in_year = (153 * months_after_march + 2) / 5 + day - 1;  // 0..365
  const std::int64_t day_in_cycle =
      year_in_cycle * 365 + year_in_cycle / 4 - year_in_cycle / 100 + day_in_year;
  // 719468 days lie between 0000-03-01 and 1970-01-01.
  return cycle * 146097 + day_in_cycle - 719468;
}

CivilTime CivilFromDays(std::int64_t days) {
  const std::int64_t since_epoch = days + 719468;
  const std::int64_t cycle = FloorDiv(since_epoch, 146097);
  const std::int64_t day_in_cycle = since_epoch - cycle * 146097;  // 0..146096
  // Years in the cycle: remove the leap days so far, then whole 365-day years.
  const std::int64_t year_in_cycle =
      (day_in_cycle - day_in_cycle / 1460 + day_in_cycle / 36524 - day_in_cycle / 146096) / 365;
  const std::int64_t day_in_year =
      day_in_cycle - (365 * year_in_cycle + year_in_cycle / 4 - year_in_cycle / 100);
  const std::int64_t months_after_march = (5 * day_in_year + 2) / 153;
  CivilTime t;
  t.day = static_cast<int>(day_in_year - (153 * months_after_march + 2) / 5 + 1);
  t.month =
      static_cast<int>(months_after_march < 10 ? months_after_march + 3 : months_after_march - 9);
  t.year = static_cast<int>(year_in_cycle + cycle * 400 + (t.month <= 2 ? 1 : 0));
  return t;
}

Millis MillisFromCivil(const CivilTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * kMillisPerDay + t.hour * 3'600'000LL +
         t.minute * 60'000LL + t.second * 1000LL + t.millisecond;
}

CivilTime CivilFromMillis(Millis ms) {
  const std::int64_t days = FloorDiv(ms, kMillisPerDay);
  std::int64_t in_day = ms - days * kMillisPerDay;
  CivilTime t = CivilFromDays(days);
  t.hour = static_cast<int>(in_day / 3'600'000);
  in_day %= 3'600'000;
  t.minute = static_cast<int>(in_day / 60'000);
  in_day %= 60'000;
  t.second = static_cast<int>(in_day / 1000);
  t.millisecond = static_cast<int>(in_day % 1000);
  return t;
}

std::string ClockFileName(const CivilTime& t, const std::string& extension) {
  return TwoDigits(t.hour) + TwoDigits(t.minute) + TwoDigits(t.second) + TwoDigits(t.month) +
         extension;
}

}  // namespace tessaly
