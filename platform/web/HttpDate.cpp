/*
 * Turns a Date header into a CivilDate and does the calendar arithmetic on it. parseHttpDate trims
 * the text, then tries three layouts in turn, each with a fresh Reader at position 0. The first
 * layout that matches to the end decides the result: valid() either accepts its fields or the text
 * is refused. Weekday and week number both rest on daysFromCivil, a plain day count.
 */
#include "platform/web/HttpDate.h"

#include <array>
#include <cctype>

namespace cb::web {
namespace {

// Monday comes first in both day tables, so the index Reader::word returns is already the weekday
// number.
constexpr std::array<std::string_view, 7> kShort = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 7> kLong = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                                   "Friday", "Saturday", "Sunday"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}
// Days since 1970-01-01 (Howard Hinnant's days_from_civil).
long daysFromCivil(int y, int m, int d) {
  // January and February count as the end of the previous year, which puts the leap day last.
  y -= m <= 2;
  // Rounds down for negative years too, so yoe stays in 0..399.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // Days since 1 March: for 1 April the month term is (153 * 1 + 2) / 5 = 31.
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// A cursor over the header text; every read checks its bounds.
struct Reader {
  std::string_view s;
  size_t i = 0;
  bool lit(std::string_view t) {
    // The cursor moves only on a match, so i never passes s.size() and substr cannot throw.
    if (s.substr(i, t.size()) != t) return false;
    i += t.size();
    return true;
  }
  // Exactly `n` digits.
  bool digits(int n, int& out) {
    out = 0;
    int got = 0;
    while (i < s.size() && got < n && std::isdigit(static_cast<unsigned char>(s[i]))) {
      out = out * 10 + (s[i++] - '0');
      ++got;
    }
    // A surplus digit is left unread, and the literal or end() that follows then fails on it.
    return got >= n;
  }
  int word(const auto& names) {
    for (size_t k = 0; k < names.size(); ++k)
      if (lit(names[k])) return static_cast<int>(k);
    return -1;
  }
  bool time(CivilDate& d) {
    return digits(2, d.hour) && lit(":") && digits(2, d.minute) && lit(":") && digits(2, d.second);
  }
  bool end() const { return i == s.size(); }
};

bool valid(CivilDate& d, int statedWeekday) {
  // The month must be checked before daysIn, which uses it as an array index.
  if (d.year < 1900 || d.year > 9999 || d.month < 1 || d.month > 12) return false;
  if (d.day < 1 || d.day > daysIn(d.year, d.month)) return false;
  if (d.hour > 23 || d.minute > 59 || d.second > 60) return false;  // 60: a leap second
  d.weekday = weekdayOf(d.year, d.month, d.day);
  return d.weekday == statedWeekday;
}

std::string_view trim(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

}  // namespace

int weekdayOf(int year, int month, int day) {
  const long days = daysFromCivil(year, month, day);  // 1970-01-01 was a Thursday (3)
  // The second + 7 keeps dates before 1970 in range: day -1 gives 2, a Wednesday.
  return static_cast<int>(((days + 3) % 7 + 7) % 7);
}

int weekOfYear(int year, int month, int day) {
  const long doy = daysFromCivil(year, month, day) - daysFromCivil(year, 1, 1);
  const long firstMonday = (7 - weekdayOf(year, 1, 1)) % 7;
  // 4 January 2026 has doy 3 and firstMonday 4, so it takes the week of 31 December 2025, which is
  // 52. The recursion goes one level deep, as 31 December is past any first Monday.
  if (doy < firstMonday) return weekOfYear(year - 1, 12, 31);
  return static_cast<int>((doy - firstMonday) / 7 + 1);
}

std::string_view shortDayName(int weekday) {
  return weekday >= 0 && weekday < 7 ? kShort[static_cast<size_t>(weekday)] : std::string_view{};
}

std::optional<CivilDate> parseHttpDate(std::string_view text) {
  text = trim(text);
  if (text.size() > 64) return std::nullopt;
  CivilDate d;
  {  // IMF-fixdate: "Sun, 06 Nov 1994 08:49:37 GMT"
    Reader r{text};
    const int wd = r.word(kShort);
    int mon = 0;
    // "Sunday, ..." matches "Sun" here but fails on ", ", and so falls through to the next form.
    if (wd >= 0 && r.lit(", ") && r.digits(2, d.day) && r.lit(" ") && (mon = r.word(kMonths)) >= 0 && r.lit(" ") &&
        r.digits(4, d.year) && r.lit(" ") && r.time(d) && r.lit(" GMT") && r.end()) {
      d.month = mon + 1;
      return valid(d, wd) ? std::optional(d) : std::nullopt;
    }
  }
  {  // RFC 850: "Sunday, 06-Nov-94 08:49:37 GMT"
    Reader r{text};
    const int wd = r.word(kLong);
    int mon = 0, yy = 0;
    if (wd >= 0 && r.lit(", ") && r.digits(2, d.day) && r.lit("-") && (mon = r.word(kMonths)) >= 0 && r.lit("-") &&
        r.digits(2, yy) && r.lit(" ") && r.time(d) && r.lit(" GMT") && r.end()) {
      d.month = mon + 1;
      d.year = yy < 70 ? 2000 + yy : 1900 + yy;  // two-digit years: 1970..2069
      return valid(d, wd) ? std::optional(d) : std::nullopt;
    }
  }
  {  // asctime: "Sun Nov  6 08:49:37 1994"
    Reader r{text};
    const int wd = r.word(kShort);
    int mon = 0;
    // A second space means a padded one-digit day: "Nov  6" reads one digit, "Nov 16" two.
    if (wd >= 0 && r.lit(" ") && (mon = r.word(kMonths)) >= 0 && r.lit(" ") && (r.lit(" ") ? r.digits(1, d.day) : r.digits(2, d.day)) &&
        r.lit(" ") && r.time(d) && r.lit(" ") && r.digits(4, d.year) && r.end()) {
      d.month = mon + 1;
      return valid(d, wd) ? std::optional(d) : std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace cb::web
