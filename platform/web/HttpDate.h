#pragma once
// Dates as web servers send them in the "Date" header, and the calendar
// arithmetic the daily reward needs.
//
//   auto d = cb::web::parseHttpDate("Wed, 07 Jan 2026 10:00:00 GMT");
//   if (d) { int day = d->weekday;              // 2 (0 Monday .. 6 Sunday)
//            int week = cb::web::weekOfYear(*d); }  // 1
//
// The three forms HTTP/1.1 allows are read: IMF-fixdate
// ("Sun, 06 Nov 1994 08:49:37 GMT"), the obsolete RFC 850 form
// ("Sunday, 06-Nov-94 08:49:37 GMT") and asctime ("Sun Nov  6 08:49:37 1994").
// The result stays in GMT: the weekday and the week both come from it, so
// they never disagree near midnight. A text with a day that does not exist,
// a field out of range, a weekday that does not match the date, or anything
// after the date is refused.
#include <optional>
#include <string_view>

namespace cb::web {

struct CivilDate {
  int year = 1970, month = 1, day = 1;  ///< month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0;
  int weekday = 3;                       ///< 0 Monday .. 6 Sunday
};

std::optional<CivilDate> parseHttpDate(std::string_view text);

/// 0 Monday .. 6 Sunday of a Gregorian date.
int weekdayOf(int year, int month, int day);
/// Week of the year, weeks starting on Monday, first-full-week rule: week 1
/// starts on the year's first Monday; the days before it belong to the last
/// week (52 or 53) of the year before.
int weekOfYear(int year, int month, int day);
inline int weekOfYear(const CivilDate& d) { return weekOfYear(d.year, d.month, d.day); }

/// "Mon" .. "Sun" for 0 .. 6; empty otherwise.
std::string_view shortDayName(int weekday);

}  // namespace cb::web
