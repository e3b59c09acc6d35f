#include "nexal/cards/store/day_numbers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/time/clock.hpp"
#include "tessaly/session/session.hpp"

namespace nexal {
namespace {

// Days before each month in a common year.
constexpr std::array<double, 12> kDaysBeforeMonth = {0,   31,  59,  90,  120, 151,
                                                     181, 212, 243, 273, 304, 334};

// The Julian Day Number of 1970-01-01, where the platform's day count starts.
constexpr double kJulianDayOfEpoch = 2440588;
// About a million years either side: far beyond any date, well inside int range for years.
constexpr double kFarthestDay = 365.0 * 1'000'000;
// 1 January 1900 and 31 December 9999 as Julian Day Numbers.
constexpr double kFirstPlausibleDay = 2415021;
constexpr double kLastPlausibleDay = 5373484;

}  // namespace

double DayNumberOfDate(int month, int day, int year) {
  if (month < 1 || month > 12) {
    throw std::out_of_range("month " + std::to_string(month) + " is out of range");
  }
  const double Y = year;
  const double M = month;
  const double D = day;
  const double y = Y - 1900;
  const double c = kDaysBeforeMonth[static_cast<std::size_t>(month - 1)];
  double t = 365 * y + std::floor(y / 4);
  if (Y > 1999) t -= 2;
  double n = std::floor(t) + 15020 + D + c;
  if (y / 4 == std::floor(y / 4) && M < 3) n -= 1;
  n += 2400000 - std::floor((Y - 1900) / 100);
  // The corrections above keep the count on the Julian Day Number across 2000.
  if (Y > 1999) n += 3;
  return n;
}

bool IsPlausibleDay(double day_number) {
  // Written so that NaN fails both comparisons.
  return day_number >= kFirstPlausibleDay && day_number <= kLastPlausibleDay;
}

double TodayDayNumber(const tessaly::Session& s) {
  const std::string date = tessaly::DateText(s.platform.clock.Now());  // mm-dd-yyyy
  const double year = tessaly::NumericValue(date.substr(date.size() - 4));
  const double month = tessaly::NumericValue(date.substr(0, 2));
  const double day = tessaly::NumericValue(date.substr(3, 2));
  return DayNumberOfDate(static_cast<int>(month), static_cast<int>(day), static_cast<int>(year));
}

CalendarDate DayToDate(double day_number) {
  if (!std::isfinite(day_number)) day_number = kJulianDayOfEpoch;
  const double whole = std::floor(day_number + 0.5);
  const double since_epoch = std::clamp(whole - kJulianDayOfEpoch, -kFarthestDay, kFarthestDay);
  const tessaly::CivilTime t = tessaly::CivilFromDays(static_cast<std::int64_t>(since_epoch));
  return CalendarDate{t.month, t.day, t.year};
}

}  // namespace nexal
