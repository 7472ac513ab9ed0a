// The daily run's days and levels: dates read and refused, each day's levels the same on every
// run and unlike other days', every level walkable for at most one life, and its replays.
#include "game/daily.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/replay_check.h"
#include "game/solve.h"
#include "game/world.h"
#include "state/app.h"
#include "support/bot_player.h"

namespace {

using testing_support::BotReplayOf;

// A field's cells and its start.
std::vector<int> CellsOf(const LevelState& f) {
  std::vector<int> cells(std::begin(f.Map), std::end(f.Map));
  cells.push_back(f.px);
  cells.push_back(f.py);
  return cells;
}

std::vector<int> FieldOf(int date, int level) {
  LevelState f;
  RandomState rng;
  GetDailyLevel(f, date, level, rng);
  return CellsOf(f);
}

TEST(DailyTest, DatesAreReadOnlyWhenTheyAreRealDays) {
  const struct {
    const char* text;
    bool ok;
    int date;
  } cases[] = {
      {"2027-01-03", true, 20270103},
      {"2028-02-29", true, 20280229},  // a leap year
      {"2000-02-29", true, 20000229},  // divisible by 400
      {"2027-12-31", true, 20271231},
      {"2027-02-29", false, 0},
      {"2100-02-29", false, 0},  // divisible by 100, not 400
      {"2027-02-30", false, 0},
      {"2027-04-31", false, 0},
      {"2027-13-01", false, 0},
      {"2027-00-10", false, 0},
      {"2027-01-00", false, 0},
      {"1999-12-31", false, 0},
      {"2027-1-03", false, 0},
      {"2027-01-03 ", false, 0},
      {"+027-01-03", false, 0},
      {"20270103", false, 0},
      {"garbage!!!", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    int date = 0;
    EXPECT_EQ(ParseDailyDate(c.text, date), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(date, c.date) << c.text;
    EXPECT_EQ(DailyDateText(date), c.text);
  }
  EXPECT_FALSE(ValidDailyDate(0));
  const struct {
    int64_t days;
    int date;
  } days[] = {{10956, 19991231}, {11016, 20000229}, {20821, 20270103}, {21243, 20280229}};
  for (const auto& d : days) EXPECT_EQ(DailyDateOfDays(d.days), d.date) << d.days;
}

TEST(DailyTest, EachDayHasItsOwnLevelsTheSameOnEveryRun) {
  const int dates[] = {20270103, 20270104, 20271231, 20280101, 20280228, 20280229, 20280301};
  std::vector<std::vector<int>> firsts;
  for (int date : dates) {
    SCOPED_TRACE(date);
    EXPECT_EQ(FieldOf(date, 1), FieldOf(date, 1));
    EXPECT_NE(FieldOf(date, 1), FieldOf(date, 2));
    for (const auto& other : firsts) EXPECT_NE(FieldOf(date, 1), other);
    firsts.push_back(FieldOf(date, 1));
    EXPECT_NE(DailySeed(date), DailySeed(date + 1));
  }
  // Not Medium's own first level either, whose seed is its number's.
  LevelState medium;
  RandomState rng;
  GetLevel(medium, 1, kMedium, rng);
  for (const auto& first : firsts) EXPECT_NE(first, CellsOf(medium));
}

TEST(DailyTest, EveryLevelIsWalkedToItsExitForAtMostOneLife) {
  constexpr int kActionSteps = 3;
  for (int date : {20270103, 20270704, 20280229}) {
    for (int level = 1; level <= 5; ++level) {
      SCOPED_TRACE(testing::Message() << date << " level " << level);
      World w = NewDailyWorld(date);
      w.Level = level;
      const DailyChoice choice = GetDailyLevel(w.field, date, level, w.rng);
      ASSERT_TRUE(choice.searched);
      if (choice.fallback) {
        // Said, and the cheapest the search saw: nothing to walk for one life.
        EXPECT_TRUE(choice.lives < 0 || choice.lives > kDailyMostLives);
        continue;
      }
      EXPECT_LE(choice.lives, kDailyMostLives);
      // The route walked in a world of the day: the exit taken, a life lost at most.
      const Solution s = SolveField(w.field);
      ASSERT_TRUE(s.found);
      bool taken = false;
      for (uint8_t controls : RouteControls(s.moves, kActionSteps)) {
        taken = StepWorld(w, controls).exit_taken;
        if (taken || WorldEnded(w)) break;
      }
      EXPECT_TRUE(taken);
      while (!StepWorld(w, 0).new_level && !WorldEnded(w)) {
      }
      EXPECT_GE(w.Lives, kLives - kDailyMostLives);
    }
  }
  // Past the searched levels the first candidate is taken unsearched, and says so.
  LevelState f;
  RandomState rng;
  const DailyChoice late = GetDailyLevel(f, 20270103, kDailySearchedLevels + 1, rng);
  EXPECT_FALSE(late.searched);
  EXPECT_EQ(late.seed, DailyCandidateSeed(20270103, kDailySearchedLevels + 1, 0));
}

TEST(DailyTest, ADailyReplayNamesItsDayAndChecksToItsScoreOnlyOnIt) {
  constexpr int kDate = 20270103;
  for (int seed : {3, 11, 29}) {
    SCOPED_TRACE(seed);
    const Replay r = BotReplayOf(NewDailyWorld(kDate), seed, 6000);
    ASSERT_GT(r.steps, 0);
    EXPECT_EQ(r.daily, kDate);
    EXPECT_EQ(r.difficulty, kDailyMode);
    const ReplayCheck check = CheckReplay(EncodeReplay(r), GameWeek());
    ASSERT_EQ(check.error, "");
    EXPECT_EQ(check.replay.daily, kDate);
    EXPECT_TRUE(check.Matches());
    EXPECT_EQ(check.outcome.score, r.score);
    // The same controls on another day, or on Medium itself, play another game.
    for (int other : {20270104, 0}) {
      Replay moved = r;
      moved.daily = other;
      const ReplayCheck elsewhere = CheckReplay(EncodeReplay(moved), GameWeek());
      ASSERT_EQ(elsewhere.error, "");
      EXPECT_FALSE(elsewhere.Matches()) << other;
    }
  }
}

}  // namespace
