#pragma once
// Dates as the card directory stores them: one whole number per day (the
// Julian Day Number), kept in a double.

namespace tessaly {
class Session;
}

namespace nexal {

struct CalendarDate {
  int month = 1;
  int day = 1;
  int year = 1980;
  bool operator==(const CalendarDate&) const = default;
};

// The day number of a date by the door's own arithmetic, in doubles. It is the
// Julian Day Number from 1980 to 2099 (January and February 2100 come out one low).
// A month outside 1-12 throws std::out_of_range.
double DayNumberOfDate(int month, int day, int year);

// True for a day number a card or a visit could really carry: a whole-day
// value between the years 1900 and 9999. Anything else (not a number,
// infinite, absurd) is damage, and never taken as a date to compare.
bool IsPlausibleDay(double day_number);

// Today's day number, from the clock's date text.
double TodayDayNumber(const tessaly::Session& s);

// The Gregorian date of a day number (rounded to whole days). Values no card
// could hold (not finite, beyond a million years) are clamped, never trusted.
CalendarDate DayToDate(double day_number);

}  // namespace nexal
