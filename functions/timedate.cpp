// Time and date helpers: clock, time stamps and calendar texts.
#include "functions/timedate.h"

#include <cstdlib>

#include "functions/text.h"
#include "platform/platform.h"

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kMonth = 31 * kDay;
constexpr int64_t kYear = 12 * kMonth;

const char* const kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[12] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};

// The characters from 1-based `pos`, `size` of them, cut at the end of the text.
std::string Mid(const std::string& s, size_t pos, size_t size) {
  if (pos < 1 || pos > s.size()) return "";
  return s.substr(pos - 1, size);
}

// The number at those characters, as its absolute value; 0 when it is not a number.
int64_t NumberAt(const std::string& s, size_t pos, size_t size) {
  return std::llabs(static_cast<int64_t>(ToInt(Mid(s, pos, size))));
}

// Remainder that is never negative, so a part of a time is always two digits.
int64_t FloorMod(int64_t a, int64_t b) {
  int64_t r = a % b;
  return r < 0 ? r + b : r;
}

std::string TwoDigits(int64_t v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

int64_t MMillisecs() { return platform::Sys().Millisecs(); }

int64_t UtcDays() {
  const int64_t t = platform::Sys().UtcTime();
  return (t >= 0 ? t : t - (kDay - 1)) / kDay;
}

int64_t Timestamp(const std::string& date) {
  // One reading of the clock: read apart, a game ending at midnight could take the old date
  // with the new time.
  const platform::System::DateTime now = platform::Sys().CurrentDateTime();
  std::string d = Upper(date.empty() ? now.date : date);
  int64_t year = NumberAt(d, 8, 4);
  int64_t month = 0;
  std::string mon = Mid(d, 4, 3);
  for (int m = 0; m < 12; ++m) {
    if (mon == Upper(kShortMonths[m])) month = m + 1;
  }
  int64_t day = NumberAt(d, 1, 2);
  const std::string& t = now.time;
  int64_t hour = NumberAt(t, 1, 2);
  int64_t minute = NumberAt(t, 4, 2);
  int64_t second = NumberAt(t, 7, 2);
  return year * kYear + month * kMonth + day * kDay + hour * 3600 + minute * 60 + second;
}

std::string StampTime(int64_t time) {
  int64_t t = FloorMod(time, kDay);
  return TwoDigits(t / 3600) + ":" + TwoDigits(t / 60 % 60) + ":" + TwoDigits(t % 60);
}

std::string StampDate(int64_t time) {
  // Whole days, shifted so that month and day count from 0.
  int64_t d = time / kDay - 32;
  if (d < 0) d = 0;
  int64_t day = d % 31 + 1;
  int64_t month = (d / 31) % 12 + 1;
  std::string year = "0000" + std::to_string(d / 372);
  return TwoDigits(day) + "-" + TwoDigits(month) + "-" + year.substr(year.size() - 4);
}

std::string MillstoTime(int64_t Mills, int secson, int minson, int hrson) {
  int64_t s = Mills > 0 ? Mills / 1000 : 0;
  std::string out;
  if (secson == 1) out = TwoDigits(s % 60);
  if (secson == 1 && minson == 1) out = ":" + out;
  if (minson == 1) out = TwoDigits((s / 60) % 60) + out;
  if (minson == 1 && hrson == 1) out = ":" + out;
  if (hrson == 1) out = TwoDigits((s / 3600) % 24) + out;
  return out;
}

int CalenderDay(const std::string& date) {
  // Gauss's algorithm, counting March as month 1 so that February ends the year.
  int64_t day = ToInt(Mid(date, 1, 2));
  int64_t m = ToInt(Mid(date, 4, 2)) - 2;
  int64_t year = ToInt(Mid(date, 7, 4));
  if (m < 1) {
    m += 12;
    year -= 1;
  }
  int64_t y = year % 100;
  int64_t c = year / 100;
  int64_t w = day + (13 * m - 1) / 5 + y + y / 4 + c / 4 - 2 * c;
  return static_cast<int>(FloorMod(w, 7));
}

int CalenderDays(const std::string& date) {
  int month = ToInt(Mid(date, 4, 2));
  int year = ToInt(Mid(date, 7, 4));
  if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
  if (month == 2) return year % 4 == 0 ? 29 : 28;
  return 31;
}

std::string MonthName(int mon, int lng) {
  if (mon < 1 || mon > 12) return "";
  if (lng == 0) return kShortMonths[mon - 1];
  if (lng == 1) return kLongMonths[mon - 1];
  return "";
}
