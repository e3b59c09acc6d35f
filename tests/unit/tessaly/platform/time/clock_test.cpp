/*
 * Checks the calendar and clock helpers: date, time and file-name text, conversions between civil
 * dates, day numbers and milliseconds, and the two clocks. The virtual clock keeps a tick count
 * and a wall time that moves with it. Set and scheduled wall steps change only the wall time. The
 * system clock is checked loosely against the real time of day.
 */
#include "tessaly/platform/time/clock.hpp"

#include <gtest/gtest.h>

#include "tessaly/platform/doubles/virtual_clock.hpp"

namespace tessaly {
namespace {

// Builds a CivilTime from calendar fields; the time-of-day parts default to zero, so a date alone
// means midnight.
CivilTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return CivilTime{y, mo, d, h, mi, s, ms};
}

TEST(ClockTexts, DateTimeAndFileNames) {
  struct Case {
    CivilTime t;
    const char* date;
    const char* time;
    const char* attachment;
  };
  // Date text is month-day-year, and a clock file name is the time as hhmmss, then the two-digit
  // month, then the given extension: 14:05:09 in December gives 14050912.
  for (const Case& c : {
           Case{At(1996, 12, 3, 14, 5, 9), "12-03-1996", "14:05:09", "14050912.CCC"},
           Case{At(2001, 1, 9, 0, 0, 0), "01-09-2001", "00:00:00", "00000001.CCC"},
           Case{At(2099, 7, 31, 23, 59, 59, 999), "07-31-2099", "23:59:59", "23595907.CCC"},
       }) {
    EXPECT_EQ(DateText(c.t), c.date);
    EXPECT_EQ(TimeText(c.t), c.time);
    EXPECT_EQ(ClockFileName(c.t, ".CCC"), c.attachment);
  }
  EXPECT_EQ(ClockFileName(At(1996, 12, 3, 14, 5, 9), ".CMP"), "14050912.CMP");
}

TEST(ClockDays, KnownDays) {
  struct Case {
    int y, m, d;
    std::int64_t days;
  };
  // Day numbers count 1970-01-01 as day 0. The 2000 pair brackets a leap day, and the 1900 and
  // 1600 dates test century rules before the epoch.
  for (const Case& c : {Case{1970, 1, 1, 0}, Case{1969, 12, 31, -1}, Case{1980, 1, 1, 3652},
                        Case{2000, 2, 29, 11016}, Case{2000, 3, 1, 11017}, Case{1900, 3, 1, -25508},
                        Case{1600, 1, 1, -135140}, Case{2099, 12, 31, 47481}}) {
    EXPECT_EQ(DaysFromCivil(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(CivilFromDays(c.days), At(c.y, c.m, c.d)) << c.days;
  }
}

TEST(ClockDays, RoundTripEveryDayFrom1980To2099) {
  const std::int64_t first = DaysFromCivil(1980, 1, 1);
  const std::int64_t last = DaysFromCivil(2099, 12, 31);
  CivilTime expected = At(1980, 1, 1);
  // Walks each day in the range, checking both directions against a date that is stepped forward
  // independently.
  for (std::int64_t day = first; day <= last; ++day) {
    const CivilTime t = CivilFromDays(day);
    ASSERT_EQ(t, expected) << day;
    ASSERT_EQ(DaysFromCivil(t.year, t.month, t.day), day);
    // The next calendar day, counted by hand.
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    const int month_days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (++expected.day > month_days[t.month - 1]) {
      expected.day = 1;
      if (++expected.month > 12) {
        expected.month = 1;
        ++expected.year;
      }
    }
  }
}

TEST(ClockMillis, RoundTripAndFloorBeforeTheEpoch) {
  const CivilTime t = At(1996, 12, 10, 10, 5, 7, 250);
  // 1996-12-10 10:05:07.250 is 9840 days after the epoch plus 36307.25 seconds, in milliseconds.
  EXPECT_EQ(MillisFromCivil(t), 850'212'307'250LL);
  EXPECT_EQ(CivilFromMillis(MillisFromCivil(t)), t);
  // Conversion floors, so one millisecond before the epoch is the last millisecond of the previous
  // day.
  EXPECT_EQ(CivilFromMillis(-1), At(1969, 12, 31, 23, 59, 59, 999));
}

TEST(ClockVirtual, StartsAdvancesAndJumps) {
  VirtualClock clock;
  EXPECT_EQ(clock.Now(), At(1996, 12, 10, 10, 5, 0));
  EXPECT_EQ(clock.Ticks(), 0);
  clock.Sleep(1500);
  clock.Advance(-5);  // time never runs back
  EXPECT_EQ(clock.Ticks(), 1500);
  EXPECT_EQ(clock.Now(), At(1996, 12, 10, 10, 5, 1, 500));
  // A target earlier than the current tick count is ignored.
  clock.AdvanceTo(1000);
  EXPECT_EQ(clock.Ticks(), 1500);
  clock.AdvanceTo(14 * 3600 * 1000LL);  // past midnight
  // Wall time is the start time plus the ticks: 10:05:00 plus 14 hours is 00:05 on the next day.
  EXPECT_EQ(clock.Now(), At(1996, 12, 11, 0, 5, 0));

  // Set moves only the wall time; the tick count stays where it was.
  clock.Set(At(1997, 1, 1, 23, 59, 59));
  EXPECT_EQ(clock.Ticks(), 14 * 3600 * 1000LL);
  clock.Advance(1000);
  EXPECT_EQ(clock.Now(), At(1997, 1, 2, 0, 0, 0));
}

TEST(ClockVirtual, WallStepsLeaveTheTicksAlone) {
  VirtualClock clock;
  // Each step moves the wall time by its first amount once the ticks reach its second amount.
  clock.StepWall(-1000, 2000);
  clock.StepWall(3600 * 1000LL, 5000);
  clock.Advance(1999);
  EXPECT_EQ(clock.Now(), At(1996, 12, 10, 10, 5, 1, 999));
  clock.Advance(1);
  EXPECT_EQ(clock.Now(), At(1996, 12, 10, 10, 5, 1));  // set back a second
  EXPECT_EQ(clock.Ticks(), 2000);
  clock.Set(At(1996, 12, 10, 10, 5, 30));
  clock.AdvanceTo(5000);
  // The Set at tick 2000 gives 10:05:30. Three more seconds give 10:05:33, and the hour step at
  // tick 5000 gives 11:05:33.
  EXPECT_EQ(clock.Now(), At(1996, 12, 10, 11, 5, 33));  // then forward an hour
  EXPECT_EQ(clock.Ticks(), 5000);
}

TEST(ClockSystem, TicksDoNotGoBackAndNowIsAValidTime) {
  // Uses the real clock, so only properties true at any moment are checked.
  SystemClock clock;
  const Millis before = clock.Ticks();
  clock.Sleep(0);
  EXPECT_GE(clock.Ticks(), before);
  const CivilTime now = clock.Now();
  EXPECT_GE(now.year, 2000);
  // A round trip through day numbers keeps the day only if the date is a real one.
  EXPECT_EQ(CivilFromDays(DaysFromCivil(now.year, now.month, now.day)).day, now.day);
  EXPECT_LT(now.millisecond, 1000);
}

}  // namespace
}  // namespace tessaly
