// Days as the numbers a replay and a daily table keep them by. Nothing here reads a clock.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// A day as the number YYYYMMDD (20270103); 0 stands for no day (a game on a difficulty).
// True when `date` is a real day of the years 2000 to 9999.
bool ValidDailyDate(int date);
// Reads "YYYY-MM-DD"; false for anything else or a day that does not exist.
bool ParseDailyDate(std::string_view text, int& date);
// "YYYY-MM-DD".
std::string DailyDateText(int date);
// The day of `days` days since 1970-01-01 (the UTC day of a Unix time divided by 86400).
int DailyDateOfDays(int64_t days);
// The days since 1970-01-01 of the day `date`, DailyDateOfDays's inverse.
int64_t DailyDaysOf(int date);
