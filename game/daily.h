// The daily run: one game a day that every player shares. Its levels have Medium's sizes and
// rules, each seeded from the UTC date and the level number, and only levels whose best route
// costs at most one life are taken. Integer arithmetic and bounded, deterministic searches
// only, so every machine and the score server make the same levels; the date is an input,
// never read from a clock here.
#pragma once
#include <cstdint>

#include "game/daily_date.h"
#include "game/difficulty.h"
#include "game/level.h"
#include "state/random.h"

// The difficulty whose level sizes the daily run takes.
inline constexpr int kDailyMode = kMedium;
// Seeds tried for a daily level before the fallback is taken.
inline constexpr int kDailyCandidates = 12;
// The most lives a daily level's best route may cost.
inline constexpr int kDailyMostLives = 1;
// Levels past this take their first candidate unsearched: a route search of fields that big
// takes seconds, too long for a level's start (bench/daily_bench).
inline constexpr int kDailySearchedLevels = 30;

// The day's seed, from which all its levels' candidate seeds come.
int64_t DailySeed(int date);
// The seed of candidate `candidate` (0 up) for level `level` of the day.
int64_t DailyCandidateSeed(int date, int level, int candidate);

// Which candidate a daily level took and what its best route costs.
struct DailyChoice {
  int64_t seed = 0;
  int candidate = 0;
  int lives = 0;          // lives the best route found costs; -1 when none was found
  bool fallback = false;  // no candidate cost kDailyMostLives or less: the cheapest was taken
  bool searched = true;   // false past kDailySearchedLevels
};

// Builds level `level` of the day into `f` (with the player on its start) and reseeds `rng`
// as GetLevel does: the first candidate whose route costs at most kDailyMostLives, else the
// cheapest route found among the first kDailyCandidates (the first when none was found).
DailyChoice GetDailyLevel(LevelState& f, int date, int level, RandomState& rng);
