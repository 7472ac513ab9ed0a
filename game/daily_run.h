// The daily run on this machine: today's day by the UTC clock, and how long its records stay.
#pragma once

// Days of daily records kept: the day of the newest game and the six before it.
inline constexpr int kDailyDaysKept = 7;

// Today (YYYYMMDD) by the UTC clock. A run takes it once, when it starts.
int DailyToday();

// Drops the local records of daily runs, and their replays, of days more than
// kDailyDaysKept - 1 before `day`.
void PruneDailyRecords(int day);
