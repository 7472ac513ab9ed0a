// Time stamps, calendar texts and durations.
#include <gtest/gtest.h>

#include <memory>

#include "functions/timedate.h"
#include "platform/headless/headless.h"
#include "support/fixture.h"

namespace {

constexpr int64_t kDay = 86400;
// Stamps count in months of 31 days and years of 372, so they are not Unix times and differences
// across a month's end can be too large.
constexpr int64_t kMonth = 31 * kDay;
constexpr int64_t kYear = 12 * kMonth;

// Month and day are not reduced by one, so day 31 equals day 0 of the next month: Stamp(2010, 12,
// 31, ...) is the same number as Stamp(2011, 1, 0, ...).
int64_t Stamp(int64_t year, int64_t month, int64_t day, int64_t h, int64_t m, int64_t s) {
  return year * kYear + month * kMonth + day * kDay + h * 3600 + m * 60 + s;
}

class TimeDateTest : public testing_support::HeadlessTest {
 protected:
  // The headless clock shows 5 March 2010, 18:30:00 at virtual millisecond 0.
  void At(int64_t unix_time) {
    // The time shown is the start plus the virtual milliseconds, so both are set; a leftover
    // now_ms would shift it.
    hl.system->start_unix = unix_time;
    hl.system->now_ms = 0;
  }
};

TEST_F(TimeDateTest, TimestampReadsTheDateTextAndTheCurrentTime) {
  At(1267813800);
  EXPECT_EQ(Timestamp("14 Mar 2010"), 64612319400);
  EXPECT_EQ(Timestamp("14 mar 2010"), 64612319400);  // compared in capitals
  // Empty text takes the date from the clock too; the other texts take only the time of day from
  // it.
  EXPECT_EQ(Timestamp(""), Stamp(2010, 3, 5, 18, 30, 0));
  EXPECT_EQ(Timestamp("14 Foo 2010"), Stamp(2010, 0, 14, 18, 30, 0));  // no month matches
  EXPECT_EQ(Timestamp("xx Mar abcd"), Stamp(0, 3, 0, 18, 30, 0));      // not numbers: 0
  EXPECT_EQ(Timestamp("-4 Mar 2010"), Stamp(2010, 3, 4, 18, 30, 0));   // absolute values
  EXPECT_EQ(Timestamp("1"), Stamp(0, 0, 1, 18, 30, 0));                // short text
  hl.system->now_ms = 5000;
  EXPECT_EQ(Timestamp(""), Stamp(2010, 3, 5, 18, 30, 5));
}

TEST_F(TimeDateTest, ASecondLaterIsOneMoreExceptAcrossAShortMonthsEnd) {
  At(1267813800);
  int64_t a = Timestamp("");
  hl.system->now_ms += 1000;
  EXPECT_EQ(Timestamp(""), a + 1);

  At(1272671999);  // 30 April 2010, 23:59:59
  a = Timestamp("");
  hl.system->now_ms += 1000;
  int64_t b = Timestamp("");
  // April has no 31st, but the stamp leaves room for one: the dates lie two stamp days apart, so
  // one real second becomes 2 * 86400 - 86399 = 86401.
  EXPECT_EQ(b - a, Stamp(2010, 5, 1, 0, 0, 0) - Stamp(2010, 4, 30, 23, 59, 59));
  EXPECT_GT(b - a, 1);
}

// A wall clock that moves on by one second every time it is read.
class TickingSystem : public platform::headless::HeadlessSystem {
 public:
  using HeadlessSystem::HeadlessSystem;
  // Returns the value before counting the read, so the first reading is start_unix itself.
  int64_t UnixTime() override { return start_unix + reads++; }
  int64_t reads = 0;
};

TEST(TimestampClock, DateAndTimeComeFromOneReading) {
  auto input = std::make_unique<platform::headless::HeadlessInput>();
  // The system keeps working with this raw pointer after `input` is moved below, since moving a
  // unique_ptr leaves the object where it is.
  auto system = std::make_unique<TickingSystem>(input.get());
  system->start_unix = 1268611199;  // 14 March 2010, 23:59:59
  platform::Backend backend;
  backend.system = std::move(system);
  backend.input = std::move(input);
  platform::Install(std::move(backend));
  // Read apart, the date would be the 14th and the time 00:00:00: a day early.
  EXPECT_EQ(Timestamp(""), Stamp(2010, 3, 14, 23, 59, 59));
  // Exactly one second on, which also shows that the first call read the clock only once.
  EXPECT_EQ(Timestamp(""), Stamp(2010, 3, 15, 0, 0, 0));
  platform::Uninstall();
}

TEST(StampTexts, TimeAndDateOfStamps) {
  struct Case {
    int64_t stamp;
    const char* time;
    const char* date;
  };
  // The December rows are the hard ones: month 12 fills a whole stamp year, so a plain division of
  // 15 December 2010 gives year 2011, month 0. The reader has to turn that back into December of
  // the year before.
  const Case cases[] = {
      {64612319400, "18:30:00", "14-03-2010"},
      {Stamp(2010, 12, 31, 23, 59, 59), "23:59:59", "31-12-2010"},
      {Stamp(2010, 12, 15, 0, 0, 0), "00:00:00", "15-12-2010"},
      {Stamp(2010, 1, 1, 0, 0, 0), "00:00:00", "01-01-2010"},
      {Stamp(999, 6, 9, 7, 5, 3), "07:05:03", "09-06-0999"},
      {Stamp(12345, 2, 3, 0, 0, 0), "00:00:00", "03-02-2345"},  // the last four digits
      {0, "00:00:00", "01-01-0000"},
      {-1, "23:59:59", "01-01-0000"},  // before year 0: never made by Timestamp
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StampTime(c.stamp), c.time) << c.stamp;
    EXPECT_EQ(StampDate(c.stamp), c.date) << c.stamp;
  }
}

TEST(Calendar, DayOfWeekAndDaysInMonth) {
  const std::pair<const char*, int> weekdays[] = {
      {"14-03-2010", 0}, {"01-01-2000", 6}, {"29-02-2012", 3}, {"31-12-1999", 5},
      {"01-03-1900", 4},
  };
  for (const auto& [date, want] : weekdays) EXPECT_EQ(CalenderDay(date), want) << date;
  // For text that is no date only the range is fixed, so a result can still be used as a weekday
  // index.
  for (const char* odd : {"", "zz-99-!!!!", "-9--9--999", "99-00-0000"}) {
    EXPECT_GE(CalenderDay(odd), 0) << odd;
    EXPECT_LE(CalenderDay(odd), 6) << odd;
  }

  // February 1900 is expected to have 29 days, and a month outside 1 to 12 or an empty text gives
  // 31.
  const std::pair<const char*, int> lengths[] = {
      {"01-02-2012", 29}, {"01-02-2010", 28}, {"01-02-1900", 29}, {"01-04-2010", 30},
      {"01-06-2010", 30}, {"01-09-2010", 30}, {"01-11-2010", 30}, {"01-01-2010", 31},
      {"01-12-2010", 31}, {"01-13-2010", 31}, {"", 31},
  };
  for (const auto& [date, want] : lengths) EXPECT_EQ(CalenderDays(date), want) << date;
}

TEST(MillstoTime, PartsAndColons) {
  // 3,723,999 ms is 01:02:03 and 999 ms more, which must be dropped and not rounded up to :04.
  const int64_t t = (3600 + 2 * 60 + 3) * 1000 + 999;
  struct Case {
    int64_t ms;
    int s, m, h;
    const char* want;
  };
  // The switches stand in the order seconds, minutes, hours. With minutes off no colon is written,
  // so hours and seconds run together as "0103".
  const Case cases[] = {
      {t, 1, 1, 1, "01:02:03"}, {t, 1, 0, 1, "0103"}, {t, 1, 1, 0, "02:03"},
      {t, 0, 1, 1, "01:02"},    {t, 0, 0, 1, "01"},   {t, 1, 0, 0, "03"},
      {t, 0, 0, 0, ""},         {t, 2, 1, 1, "01:02"},  // only 1 switches a part on
      {25LL * 3600 * 1000, 1, 1, 1, "01:00:00"},         // hours wrap at a day
      {-5000, 1, 1, 1, "00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(MillstoTime(c.ms, c.s, c.m, c.h), c.want) << c.want;
}

// The second argument picks the form, 0 for short and 1 for long; any other form or month tested
// gives an empty text.
TEST(MonthName, ShortLongAndOutOfRange) {
  EXPECT_EQ(MonthName(5, 0), "May");
  EXPECT_EQ(MonthName(5, 1), "May");
  EXPECT_EQ(MonthName(1, 0), "Jan");
  EXPECT_EQ(MonthName(9, 1), "September");
  EXPECT_EQ(MonthName(12, 1), "December");
  EXPECT_EQ(MonthName(13, 1), "");
  EXPECT_EQ(MonthName(0, 0), "");
  EXPECT_EQ(MonthName(3, 2), "");
}

}  // namespace
