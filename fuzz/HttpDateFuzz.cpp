// libFuzzer target: the "Date" header reader and the daily calendar's week
// rule. The first byte chooses:
//   even: the rest is a header value. What parses must be a real date with
//         fields in range and the weekday of that date; printed again as an
//         IMF-fixdate it reads back the same; the calendar's week of it is
//         the one the C library's "%W" gives (weeks from the first Monday;
//         the days before it in the last week of the year before).
//   odd:  the rest, as three numbers, is a day between 1900 and 9999, and
//         its weekday and week are checked the same way.
// A breach aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "menu/ClaimRewardScript.h"
#include "platform/web/HttpDate.h"

namespace {

using cb::web::CivilDate;

[[noreturn]] void breach(const char* what, const std::string& input) {
  std::fprintf(stderr, "httpdate_fuzz: %s (input '%s')\n", what, input.c_str());
  std::abort();
}

std::tm civil(int y, int m, int d) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_hour = 12;
  return t;
}

// The C library's answers for a day: weekday 0 Monday .. 6 Sunday and the
// week under the first-full-week rule.
struct Oracle {
  int weekday = 0, week = 0;
};
Oracle oracle(int y, int m, int d) {
  std::tm t = civil(y, m, d);
  const std::time_t s = timegm(&t);
  std::tm g{};
  gmtime_r(&s, &g);
  char w[8] = {};
  std::strftime(w, sizeof w, "%W", &g);
  Oracle o{(g.tm_wday + 6) % 7, std::atoi(w)};
  if (o.week == 0) {  // before the year's first Monday: the last week of the year before
    std::tm dec = civil(y - 1, 12, 31);
    const std::time_t s2 = timegm(&dec);
    gmtime_r(&s2, &g);
    std::strftime(w, sizeof w, "%W", &g);
    o.week = std::atoi(w);
  }
  return o;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

void checkDay(int y, int m, int d, const std::string& input) {
  const Oracle o = oracle(y, m, d);
  if (cb::web::weekdayOf(y, m, d) != o.weekday) breach("weekday differs from the C library's", input);
  const int week = cb::web::weekOfYear(y, m, d);
  if (week != o.week) breach("week differs from the C library's %W rule", input);
  if (week < 1 || week > 53) breach("week out of 1..53", input);
}

std::string imfFixdate(const CivilDate& d) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                std::string(cb::web::shortDayName(d.weekday)).c_str(), d.day, kMonths[d.month - 1], d.year,
                d.hour, d.minute, d.second);
  return buf;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    if (size < 7) return 0;
    const int y = 1900 + (data[1] | data[2] << 8) % 8100;
    const int m = 1 + data[3] % 12;
    const int d = 1 + (data[4] | data[5] << 8) % daysIn(y, m);
    checkDay(y, m, d, std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d));
    return 0;
  }
  const auto parsed = cb::web::parseHttpDate(text);
  const int week = cb::ClaimRewardScript::GetWeekNumber(text);
  if (!parsed) {
    if (week != -1) breach("a refused date has a week", text);
    return 0;
  }
  const CivilDate& d = *parsed;
  if (d.year < 1900 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysIn(d.year, d.month) ||
      d.hour < 0 || d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 60)
    breach("a parsed field is out of range", text);
  if (d.weekday != cb::web::weekdayOf(d.year, d.month, d.day)) breach("the parsed weekday is not the date's", text);
  checkDay(d.year, d.month, d.day, text);
  if (week != cb::web::weekOfYear(d)) breach("the calendar's week is not the date's", text);
  const std::string again = imfFixdate(d);
  const auto back = cb::web::parseHttpDate(again);
  if (!back || back->year != d.year || back->month != d.month || back->day != d.day || back->hour != d.hour ||
      back->minute != d.minute || back->second != d.second || back->weekday != d.weekday)
    breach("the date printed again does not read back the same", text);
  return 0;
}
