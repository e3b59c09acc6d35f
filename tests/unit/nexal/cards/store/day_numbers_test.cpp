/*
 * Checks the card store's day numbers against known Julian Day Numbers and against the platform's
 * own calendar. DayNumberOfDate and DayToDate must go both ways for every day from 1980 to 2099,
 * and TodayDayNumber must follow the clock's date. Month numbers out of range throw, and any
 * stored double, even NaN or infinity, still converts to a date with month and day in range.
 */
#include "nexal/cards/store/day_numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "support/test_door.hpp"
#include "tessaly/platform/time/clock.hpp"

namespace nexal {
namespace {

// The Julian Day Number by the platform's own calendar count, as a check
// independent of the door's arithmetic.
double JulianDay(int year, int month, int day) {
  // DaysFromCivil counts days from 1 January 1970, whose Julian Day Number is 2440588, so the sum
  // is the Julian Day Number.
  return static_cast<double>(tessaly::DaysFromCivil(year, month, day) + 2440588);
}

struct DateCase {
  int month, day, year;
  double day_number;
};

TEST(DayNumbers, KnownDates) {
  const DateCase cases[] = {
      {1, 1, 1980, 2444240},  {1, 1, 1995, 2449719},   {3, 1, 2000, 2451605},
      {2, 29, 1996, 2450143}, {3, 1, 1996, 2450144},   {2, 28, 1995, 2449777},
      {3, 1, 1995, 2449778},  {12, 31, 1999, 2451544}, {1, 1, 2000, 2451545},
      {2, 29, 2000, 2451604}, {12, 31, 2099, 2488069},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.month << "-" << c.day << "-" << c.year);
    EXPECT_EQ(DayNumberOfDate(c.month, c.day, c.year), c.day_number);
    EXPECT_EQ(DayToDate(c.day_number), (CalendarDate{c.month, c.day, c.year}));
  }
}

TEST(DayNumbers, EveryDayFrom1980To2099GoesToItsJulianDayAndBack) {
  // Starting from 31 December 1979 lets the first pass also check the step of exactly one day.
  double previous = DayNumberOfDate(12, 31, 1979);
  for (std::int64_t days = tessaly::DaysFromCivil(1980, 1, 1);
       days <= tessaly::DaysFromCivil(2099, 12, 31); ++days) {
    const tessaly::CivilTime date = tessaly::CivilFromDays(days);
    const double n = DayNumberOfDate(date.month, date.day, date.year);
    ASSERT_EQ(n, JulianDay(date.year, date.month, date.day)) << tessaly::DateText(date);
    ASSERT_EQ(n, previous + 1) << tessaly::DateText(date);
    ASSERT_EQ(DayToDate(n), (CalendarDate{date.month, date.day, date.year}))
        << tessaly::DateText(date);
    previous = n;
  }
}

TEST(DayNumbers, JanuaryAndFebruary2100ComeOutOneLow) {
  EXPECT_EQ(DayNumberOfDate(1, 1, 2100), JulianDay(2100, 1, 1) - 1);
  EXPECT_EQ(DayNumberOfDate(2, 28, 2100), JulianDay(2100, 2, 28) - 1);
  EXPECT_EQ(DayNumberOfDate(3, 1, 2100), JulianDay(2100, 3, 1));
}

TEST(DayNumbers, TodayComesFromTheClocksDate) {
  tessaly::testing::TestDoor door(tessaly::CivilTime{1995, 1, 1, 23, 59, 59, 0});
  // The clock starts at 23:59:59 on 1 January 1995, so advancing 1000 ms crosses midnight and the
  // day number rises by one.
  EXPECT_EQ(TodayDayNumber(door.session), 2449719);
  door.clock.Advance(1000);
  EXPECT_EQ(TodayDayNumber(door.session), 2449720);
  door.clock.Set(tessaly::CivilTime{2000, 3, 1, 0, 0, 0, 0});
  EXPECT_EQ(TodayDayNumber(door.session), 2451605);
}

TEST(DayNumbers, MonthOutOfRangeIsRefused) {
  // Months 0 and 13 lie just outside 1 to 12 and must throw out_of_range.
  EXPECT_THROW(DayNumberOfDate(0, 1, 1995), std::out_of_range);
  EXPECT_THROW(DayNumberOfDate(13, 1, 1995), std::out_of_range);
}

TEST(DayNumbers, DamagedDayNumbersStillGiveSomeDate) {
  // Whatever a damaged record holds, converting it is defined and stays in range.
  for (double garbage : {std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity(), -1e300, 1e300, 0.0, -5.0}) {
    // Only month and day are checked for range; the year may be any value.
    const CalendarDate date = DayToDate(garbage);
    EXPECT_GE(date.month, 1);
    EXPECT_LE(date.month, 12);
    EXPECT_GE(date.day, 1);
    EXPECT_LE(date.day, 31);
  }
  EXPECT_EQ(DayToDate(0), (CalendarDate{11, 24, -4713}));  // day 0: 24 November 4714 BC
}

}  // namespace
}  // namespace nexal
