#pragma once
// Room platform/time: the clock and the event wait. Local time only for what is
// shown or stored, the monotonic clock for every elapsed time, so a stepped wall
// clock takes no caller's time. The door never spins: it waits for a byte, a key
// or the next second. Tests run on the virtual clock, where nothing really waits.
//
// The wall clock as the door sees it: local date and time texts, a monotonic
// tick count for deadlines, and sleeping.

#include <cstdint>
#include <string>

namespace tessaly {

using Millis = std::int64_t;

// Local calendar time, as DOS kept it: no time zone, no leap seconds.
struct CivilTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  bool operator==(const CivilTime&) const = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual CivilTime Now() const = 0;
  // Milliseconds on a clock that never goes back; deadlines are taken on it.
  virtual Millis Ticks() const = 0;
  virtual void Sleep(Millis ms) = 0;
};

class SystemClock final : public Clock {
 public:
  CivilTime Now() const override;
  Millis Ticks() const override;
  void Sleep(Millis ms) override;
};

std::string DateText(const CivilTime& t);  // mm-dd-yyyy
std::string TimeText(const CivilTime& t);  // hh:mm:ss, 24-hour

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(int year, int month, int day);
CivilTime CivilFromDays(std::int64_t days);
// Milliseconds since 1970-01-01 00:00 of a local time taken as if it were UTC, and back.
Millis MillisFromCivil(const CivilTime& t);
CivilTime CivilFromMillis(Millis ms);

// A generated file name: hhmmssMM followed by the extension (".CCC", ".CMP"), MM the month.
std::string ClockFileName(const CivilTime& t, const std::string& extension);

}  // namespace tessaly
