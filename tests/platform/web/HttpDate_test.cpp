// The date header's three forms and the calendar week of the daily reward.
#include <gtest/gtest.h>

#include "platform/web/HttpDate.h"

namespace cb::web {
namespace {

// Runs tables of dates through the parser and the calendar functions. Accepted texts have to give
// each field of the date, malformed ones an empty result, and each row of the week table its week
// number. Weekdays count from Monday as 0, so 2 is Wednesday and 6 is Sunday, and the day names
// use the same numbering.
struct Good {
  const char* text;
  int year, month, day, hour, minute, second, weekday;
};
class ParsesHttpDate : public ::testing::TestWithParam<Good> {};

TEST_P(ParsesHttpDate, ToTheGmtDateAndItsWeekday) {
  const Good& g = GetParam();
  auto d = parseHttpDate(g.text);
  // Stops here on a refused text, since reading the fields of an empty optional is undefined.
  ASSERT_TRUE(d) << g.text;
  EXPECT_EQ(d->year, g.year);
  EXPECT_EQ(d->month, g.month);
  EXPECT_EQ(d->day, g.day);
  EXPECT_EQ(d->hour, g.hour);
  EXPECT_EQ(d->minute, g.minute);
  EXPECT_EQ(d->second, g.second);
  EXPECT_EQ(d->weekday, g.weekday);
}
// The second form has a two-digit year: 26 has to become 2026 and 94 has to become 1994. The third
// pads a one-digit day with a space. Spaces around the whole text are accepted.
INSTANTIATE_TEST_SUITE_P(ThreeForms, ParsesHttpDate, ::testing::Values(
    Good{"Wed, 07 Jan 2026 10:00:00 GMT", 2026, 1, 7, 10, 0, 0, 2},
    Good{"Wednesday, 07-Jan-26 10:00:00 GMT", 2026, 1, 7, 10, 0, 0, 2},
    Good{"Wed Jan  7 10:00:00 2026", 2026, 1, 7, 10, 0, 0, 2},
    Good{"Wed Jan 14 23:59:59 2026", 2026, 1, 14, 23, 59, 59, 2},
    Good{"Sun, 06 Nov 1994 08:49:37 GMT", 1994, 11, 6, 8, 49, 37, 6},
    Good{"Sunday, 06-Nov-94 08:49:37 GMT", 1994, 11, 6, 8, 49, 37, 6},
    Good{"Sun Nov  6 08:49:37 1994", 1994, 11, 6, 8, 49, 37, 6},
    Good{"  Sun, 28 Dec 2025 23:59:59 GMT ", 2025, 12, 28, 23, 59, 59, 6},
    Good{"Thu, 29 Feb 2024 00:00:00 GMT", 2024, 2, 29, 0, 0, 0, 3}));

class RefusesHttpDate : public ::testing::TestWithParam<const char*> {};
TEST_P(RefusesHttpDate, AsMalformed) { EXPECT_FALSE(parseHttpDate(GetParam())) << GetParam(); }
// Many rows are one detail away from a valid date: an unpadded day, a missing space, a lower-case
// weekday, another zone or a leap day in a common year.
INSTANTIATE_TEST_SUITE_P(Malformed, RefusesHttpDate, ::testing::Values(
    "", "garbage", "Wed", "Wed, 07 Jan 2026",
    "Thu, 07 Jan 2026 10:00:00 GMT",      // the weekday disagrees with the date
    "Wed, 32 Jan 2026 10:00:00 GMT", "Sun, 29 Feb 2027 10:00:00 GMT", "Wed, 07 Foo 2026 10:00:00 GMT",
    "Wed, 07 Jan 2026 24:00:00 GMT", "Wed, 07 Jan 2026 10:60:00 GMT",
    "Wed, 07 Jan 2026 10:00:00 UTC", "Wed, 07 Jan 2026 10:00:00 GMT trailing",
    "Wed, 7 Jan 2026 10:00:00 GMT", "Wed,07 Jan 2026 10:00:00 GMT", "wed, 07 Jan 2026 10:00:00 GMT",
    "Wed, 07 Jan 0026 10:00:00 GMT", "Wed Jan 7 10:00:00 2026"));

struct Week {
  int year, month, day, week;
};
class FirstFullWeek : public ::testing::TestWithParam<Week> {};
TEST_P(FirstFullWeek, StartsOnTheFirstMonday) {
  const Week& w = GetParam();
  EXPECT_EQ(weekOfYear(w.year, w.month, w.day), w.week) << w.year << "-" << w.month << "-" << w.day;
}
// Days before the first Monday count towards the previous year's last week. In a year starting on
// Monday, day 60 has 59 / 7 = 8 full weeks before it and is in week 9; day 365 has 52 and is in
// week 53.
INSTANTIATE_TEST_SUITE_P(Monday, FirstFullWeek, ::testing::Values(
    Week{2026, 1, 1, 52},   // Thursday before the first Monday: last week of 2025
    Week{2026, 1, 4, 52},   // Sunday
    Week{2026, 1, 5, 1},    // the first Monday
    Week{2026, 1, 7, 1}, Week{2026, 1, 11, 1}, Week{2026, 1, 12, 2},
    Week{2025, 12, 31, 52}, Week{2027, 1, 6, 1},
    Week{2018, 1, 1, 1},    // a year starting on Monday
    Week{2018, 12, 31, 53}, Week{2019, 1, 1, 53}, Week{2019, 1, 7, 1},
    Week{2024, 12, 30, 53}, Week{2024, 2, 29, 9}));  // 2024 also starts on Monday

TEST(DayNames, FollowTheWeekdayFromMonday) {
  EXPECT_EQ(shortDayName(0), "Mon");
  EXPECT_EQ(shortDayName(6), "Sun");
  // Past the last weekday the name is empty.
  EXPECT_EQ(shortDayName(7), "");
  EXPECT_EQ(weekdayOf(1970, 1, 1), 3);
  // A leap day in a century year that is divisible by 400, which a plain "no leap year at
  // centuries" rule would get wrong.
  EXPECT_EQ(weekdayOf(2000, 2, 29), 1);
}

}  // namespace
}  // namespace cb::web
