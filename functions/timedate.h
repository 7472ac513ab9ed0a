// Time and date helpers: the millisecond clock, the time stamps kept in score records and
// the calendar texts made from them.
//
// A time stamp counts seconds on a calendar of twelve 31-day months:
//   year x 12 x 31 x 86400 + month x 31 x 86400 + day x 86400 + hour x 3600 + minute x 60 + second
// so later moments give larger values, though differences are not exact durations.
#pragma once
#include <cstdint>
#include <string>

// The millisecond clock.
int64_t MMillisecs();
// Whole days since 1970-01-01 by the UTC clock.
int64_t UtcDays();

// The time stamp of `date` (in the form of the platform's date text, "14 Mar 2010") at the
// current time of day; an empty `date` means today. An unknown month abbreviation gives
// month 0; text that is not a number reads as 0.
int64_t Timestamp(const std::string& date = "");
// "18:30:00" and "14-03-2010" for a time stamp. A stamp before the first day of year 0
// gives "01-01-0000".
std::string StampTime(int64_t time);
std::string StampDate(int64_t time);

// A duration as "hh:mm:ss" with each part switched on by a 1; a colon stands only between
// two neighbouring parts that are both on. Negative durations read as 0.
std::string MillstoTime(int64_t Mills, int secson, int minson, int hrson);

// For a date text in StampDate's form ("14-03-2010"): the day of the week (0 Sunday to
// 6 Saturday) and the number of days in its month (February has 29 in every fourth year).
int CalenderDay(const std::string& date);
int CalenderDays(const std::string& date);

// "Mar" (lng 0) or "March" (lng 1); empty for any other style or a month outside 1 to 12.
std::string MonthName(int mon, int lng);
