// The ghost's world: stepped by its replay level by level beside a player's game, and the
// replays it refuses.
#include "game/ghost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "game/difficulty.h"
#include "game/replay.h"
#include "game/replay_check.h"
#include "state/app.h"
#include "state/debug_log.h"
#include "support/bot_player.h"
#include "support/fixture.h"

namespace {

using testing_support::BotReplay;
using testing_support::ReadText;

// The ghost's world is the world its replay gives after `taken` steps: figure, field,
// figures of the game.
void ExpectSameWorld(const World& ghost, const World& ref, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(ghost.Level, ref.Level);
  EXPECT_EQ(ghost.field.px, ref.field.px);
  EXPECT_EQ(ghost.field.py, ref.field.py);
  EXPECT_EQ(ghost.pox, ref.pox);
  EXPECT_EQ(ghost.poy, ref.poy);
  EXPECT_EQ(ghost.pstp, ref.pstp);
  EXPECT_EQ(ghost.score, ref.score);
  EXPECT_EQ(ghost.Lives, ref.Lives);
  EXPECT_EQ(ghost.endoflevel, ref.endoflevel);
  EXPECT_EQ(std::memcmp(ghost.field.Map, ref.field.Map, sizeof ref.field.Map), 0);
}

// A replay played alone: the world after each of its steps, and the step at which each of
// its levels began (starts[n] for level n + 1; level 1 at step 0).
struct Played {
  std::vector<World> after;  // after[k]: after k steps
  std::vector<int64_t> starts;
};
Played PlayAlone(const Replay& r) {
  Played p;
  World w = NewWorld(r.difficulty);
  ReplayCursor cursor(r);
  p.after.push_back(w);
  p.starts.push_back(0);
  while (!WorldEnded(w) && cursor.taken() < r.steps) {
    StepReplay(w, cursor);
    p.after.push_back(w);
    if (w.Level > static_cast<int>(p.starts.size())) p.starts.push_back(cursor.taken());
  }
  return p;
}

// A ghost racing a player's game that runs level for level at its own pace: whenever both are
// on a level, the ghost has walked as many steps of it as the player has (it waits at the
// next level's start if it gets there first), and it catches up to the start of each level
// the player reaches before it does. Checked against the ghost's replay played alone.
struct RaceCase {
  const char* what;
  int difficulty;
  int64_t ghost_seed, player_seed;
  int64_t ghost_steps, player_steps;
  bool ghost_waits;      // the ghost reaches a level before the player does
  bool ghost_catches_up;  // the player reaches a level before the ghost does
};

void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.what; }

class GhostRaceTest : public testing::TestWithParam<RaceCase> {};

TEST_P(GhostRaceTest, TheGhostWalksEachLevelFromItsStartAsThePlayerDoes) {
  const RaceCase& c = GetParam();
  const Replay ghost_replay = BotReplay(c.ghost_seed, c.difficulty, c.ghost_steps);
  const Replay player_replay = BotReplay(c.player_seed, c.difficulty, c.player_steps);
  const Played alone = PlayAlone(ghost_replay);
  ASSERT_GE(alone.starts.size(), 2u) << "the ghost's game should reach level 2";

  Ghost g = MakeGhost(ghost_replay, "Ghostly", c.difficulty, ghost_replay.week);
  ASSERT_NE(g.replay, nullptr);
  EXPECT_EQ(g.name, "Ghostly");
  World player = NewWorld(c.difficulty);
  ReplayCursor cursor(player_replay);
  int64_t level_start = 0;  // the player's step at which its level began
  int levels_raced = 0;  // levels after the first that both began together
  bool seen_waiting = false, seen_catching_up = false;
  while (!WorldEnded(player) && cursor.taken() < player_replay.steps) {
    const int before = player.Level;
    const bool ghost_ahead = g.world.Level > before;
    StepReplay(player, cursor);
    if (player.Level != before) level_start = cursor.taken();
    const int64_t ghost_before = g.cursor->taken();
    StepGhost(g, before, player.Level);
    seen_waiting = seen_waiting || ghost_ahead;
    seen_catching_up = seen_catching_up || g.cursor->taken() > ghost_before + 1;

    const size_t level = static_cast<size_t>(player.Level);
    const std::string where = std::string(c.what) + ", player step " +
                              std::to_string(cursor.taken()) + " level " + std::to_string(level);
    if (level > alone.starts.size()) {  // the ghost's game ended before this level
      EXPECT_FALSE(GhostOn(g, player.Level)) << where;
      continue;
    }
    const int64_t walked = cursor.taken() - level_start;
    const int64_t last = static_cast<int64_t>(alone.after.size()) - 1;
    int64_t expected = std::min(alone.starts[level - 1] + walked, last);
    if (level < alone.starts.size()) expected = std::min(expected, alone.starts[level]);
    ASSERT_EQ(g.cursor->taken(), expected) << where;
    ExpectSameWorld(g.world, alone.after[static_cast<size_t>(expected)], where);
    const bool on_level = g.world.Level == player.Level && !WorldEnded(g.world);
    EXPECT_EQ(GhostOn(g, player.Level), on_level) << where;
    if (on_level && walked == 0) ++levels_raced;
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_GE(levels_raced, 1) << "the ghost should start a later level with the player";
  EXPECT_EQ(seen_waiting, c.ghost_waits);
  EXPECT_EQ(seen_catching_up, c.ghost_catches_up);
}

INSTANTIATE_TEST_SUITE_P(
    Paces, GhostRaceTest,
    testing::Values(
        RaceCase{"easy, a ghost to level 4 waits for a slower player", kEasy, 19, 14, 20000, 20000, true, false},
        RaceCase{"easy, a slower ghost catches up", kEasy, 14, 19, 20000, 20000, false, true},
        RaceCase{"easy, the player outlives the ghost", kEasy, 13, 19, 20000, 20000, false, false},
        RaceCase{"easy, a ghost quit on level 2", kEasy, 13, 9, 400, 20000, false, false},
        RaceCase{"medium, the ghost waits", kMedium, 3, 6, 20000, 20000, true, false},
        RaceCase{"medium, the ghost catches up", kMedium, 6, 3, 20000, 20000, false, true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The same game as the player's: the ghost is the player's world, step for step.
TEST(GhostTest, AGhostOfThePlayersOwnInputsStaysOnThePlayersFigure) {
  const Replay r = BotReplay(20, kHard, 20000);
  Ghost g = MakeGhost(r, "Me", kHard, r.week);
  World player = NewWorld(kHard);
  ReplayCursor cursor(r);
  while (!WorldEnded(player) && cursor.taken() < r.steps) {
    const int before = player.Level;
    StepReplay(player, cursor);
    StepGhost(g, before, player.Level);
    ExpectSameWorld(g.world, player, "step " + std::to_string(cursor.taken()));
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_FALSE(GhostOn(g, player.Level)) << "a game over takes the ghost away";
}

// Replays that cannot race the game are dropped with the reason in Debug.txt, and no ghost
// is made of them.
class GhostRefusalTest : public testing_support::HeadlessTest {};

TEST_F(GhostRefusalTest, ADamagedForeignOrOverlongReplayIsDroppedWithALogLine) {
  OpenDebugLog();
  const Replay good = BotReplay(3, kEasy, 2000);
  const std::string bytes = EncodeReplay(good);
  std::string flipped = bytes;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x20);
  Replay other_rules = good, other_week = good, other_difficulty = good, too_long = good,
         empty = good, daily = good;
  other_rules.rules = kReplayRules + 1;
  other_week.week = good.week + 1;
  other_difficulty.difficulty = kHard;
  too_long.steps = kMaxReplaySteps + 1;
  empty.steps = 0;
  empty.runs.clear();
  daily.daily = 20270103;
  struct Case {
    const char* what;
    Ghost ghost;
    const char* logged;
  };
  Case cases[] = {
      {"damaged bytes", GhostFromBytes(flipped, "Ann", kEasy, good.week), "Ghost of Ann dropped: "},
      {"cut short", GhostFromBytes(bytes.substr(0, bytes.size() - 5), "Bo", kEasy, good.week),
       "Ghost of Bo dropped: "},
      {"not a replay", GhostFromBytes("hello", "Cy", kEasy, good.week), "Ghost of Cy dropped: "},
      {"other rules", MakeGhost(other_rules, "Di", kEasy, good.week),
       "Ghost of Di dropped: the replay was made by other play rules"},
      {"another game", MakeGhost(other_week, "Ed", kEasy, good.week),
       "Ghost of Ed dropped: the replay is of another game"},
      {"another difficulty", MakeGhost(other_difficulty, "Flo", kEasy, good.week),
       "Ghost of Flo dropped: the replay is of another difficulty"},
      {"bytes of another difficulty", GhostFromBytes(bytes, "Gus", kMedium, good.week),
       "Ghost of Gus dropped: the replay is of another difficulty"},
      {"too long", MakeGhost(too_long, "Hal", kEasy, good.week),
       "Ghost of Hal dropped: the replay is longer than a replay may be"},
      {"no steps", MakeGhost(empty, "Ida", kEasy, good.week),
       "Ghost of Ida dropped: the replay has no steps"},
      {"a daily run's for a game on a difficulty", MakeGhost(daily, "Jo", kEasy, good.week),
       "Ghost of Jo dropped: the replay is of a daily run"},
      {"another day's for a daily run", MakeGhost(daily, "Kai", kEasy, good.week, 20270104),
       "Ghost of Kai dropped: the replay is not of this day's run"},
      {"a difficulty's for a daily run", MakeGhost(good, "Lu", kEasy, good.week, 20270103),
       "Ghost of Lu dropped: the replay is not of this day's run"},
  };
  CloseDebugLog();
  const std::string log = ReadText("Debug.txt");
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.ghost.replay, nullptr);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    // A refused ghost is never stepped or shown, whatever the player does.
    StepGhost(c.ghost, 1, 2);
    EXPECT_FALSE(GhostOn(c.ghost, 1));
    EXPECT_FALSE(GhostOn(c.ghost, 2));
  }
  // The good bytes make a ghost, and say nothing.
  const Ghost fine = GhostFromBytes(bytes, "Joy", kEasy, good.week);
  EXPECT_NE(fine.replay, nullptr);
  EXPECT_TRUE(GhostOn(fine, 1));
  EXPECT_EQ(log.find("Joy"), std::string::npos);
}

// Catching up to a level far ahead takes no more steps than the replay holds, and a ghost
// whose game ended before the player's level is gone.
TEST(GhostTest, CatchingUpStopsAtTheReplaysEnd) {
  const Replay r = BotReplay(3, kEasy, 2500);
  Ghost g = MakeGhost(r, "Far", kEasy, r.week);
  StepGhost(g, 1, 1000);
  EXPECT_EQ(g.cursor->taken(), r.steps);
  EXPECT_TRUE(WorldEnded(g.world));
  for (int level : {1, r.level, 1000}) EXPECT_FALSE(GhostOn(g, level)) << level;
}


}  // namespace
