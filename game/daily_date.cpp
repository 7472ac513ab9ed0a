// Days as YYYYMMDD numbers: checking, reading, writing, and the day of a Unix day count.
#include "game/daily_date.h"

#include <cstdio>

namespace {
constexpr int kFirstYear = 2000, kLastYear = 9999;

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && LeapYear(y) ? 29 : kDays[m];
}

bool Digits(std::string_view text, int& v) {
  v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}
}  // namespace
bool ValidDailyDate(int date) {
  const int y = date / 10000, m = date / 100 % 100, d = date % 100;
  if (y < kFirstYear || y > kLastYear || m < 1 || m > 12) return false;
  return d >= 1 && d <= DaysInMonth(y, m);
}

bool ParseDailyDate(std::string_view text, int& date) {
  int y = 0, m = 0, d = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  if (!Digits(text.substr(0, 4), y) || !Digits(text.substr(5, 2), m) ||
      !Digits(text.substr(8, 2), d))
    return false;
  date = y * 10000 + m * 100 + d;
  return ValidDailyDate(date);
}

std::string DailyDateText(int date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date / 10000 % 10000, date / 100 % 100,
                date % 100);
  return text;
}

int DailyDateOfDays(int64_t days) {
  // Days to a civil date (proleptic Gregorian), in whole 400-year eras.
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return static_cast<int>(y * 10000 + m * 100 + d);
}

int64_t DailyDaysOf(int date) {
  // A civil date to days (proleptic Gregorian), years counted from March.
  const int64_t m = date / 100 % 100, d = date % 100;
  const int64_t y = date / 10000 - (m <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
