// Game worlds as values: a thousand stepped in turn in one thread, each ending as it does
// alone, and a world that leaves the rest of the program alone.
#include "game/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/difficulty.h"
#include "game/replay_check.h"
#include "state/random.h"
#include "support/bot_player.h"

namespace {

using testing_support::BotReplay;

// Where a world got to, everything that decides a game included.
struct End {
  int score, Level, endofgame, Lives, TotalKills, px, py;
  int64_t steps;
  std::vector<int> map;

  static End Of(const World& w) {
    return {w.score, w.Level, w.endofgame, w.Lives, w.TotalKills, w.field.px, w.field.py, w.steps,
            std::vector<int>(std::begin(w.field.Map), std::end(w.field.Map))};
  }
  bool operator==(const End&) const = default;
};

End Alone(const Replay& r) {
  World w = NewWorld(r.difficulty);
  ReplayCursor cursor(r);
  while (!WorldEnded(w) && cursor.taken() < r.steps) StepReplay(w, cursor);
  return End::Of(w);
}

TEST(WorldTest, AThousandWorldsSteppedInTurnEndAsEachDoesAlone) {
  constexpr int kWorlds = 1000;
  std::vector<Replay> replays;
  std::vector<End> alone;
  for (int seed = 1; seed <= kWorlds; ++seed) {
    // Some are quit from the pause menu before they end.
    replays.push_back(BotReplay(seed, seed % kDifficulties, 300 + seed * 7 % 1500));
    alone.push_back(Alone(replays.back()));
  }
  // Different games: many scores and lengths, some reaching later levels, some quit.
  std::set<std::pair<int, int64_t>> kinds;
  int furthest = 0, quit = 0;
  for (const End& e : alone) {
    kinds.insert({e.score, e.steps});
    furthest = std::max(furthest, e.Level);
  }
  for (const Replay& r : replays) quit += r.quit ? 1 : 0;
  EXPECT_GT(kinds.size(), 300u);
  EXPECT_GE(furthest, 3);
  EXPECT_GT(quit, 100);

  std::vector<World> worlds;
  std::vector<ReplayCursor> cursors;
  worlds.reserve(kWorlds);
  cursors.reserve(kWorlds);
  for (const Replay& r : replays) {
    worlds.push_back(NewWorld(r.difficulty));
    cursors.emplace_back(r);
  }
  for (bool stepped = true; stepped;) {
    stepped = false;
    for (int k = 0; k < kWorlds; ++k) {
      if (WorldEnded(worlds[k]) || cursors[k].taken() >= replays[k].steps) continue;
      StepReplay(worlds[k], cursors[k]);
      stepped = true;
    }
  }
  for (int k = 0; k < kWorlds; ++k) {
    ASSERT_TRUE(End::Of(worlds[k]) == alone[k]) << "world " << k;
    // And each ends where the recorded game did.
    EXPECT_EQ(worlds[k].score, replays[k].score) << "world " << k;
    EXPECT_EQ(worlds[k].Level, replays[k].level) << "world " << k;
  }
}

TEST(WorldTest, AWorldDrawsFromItsOwnGeneratorAndNoOtherState) {
  const Replay r = BotReplay(42, kMedium, 3000);
  const End first = Alone(r);
  // The program's generator, drawn from and reseeded between the steps, changes nothing.
  World w = NewWorld(r.difficulty);
  ReplayCursor cursor(r);
  while (!WorldEnded(w) && cursor.taken() < r.steps) {
    SeedRnd(cursor.taken());
    Rand(0, 100);
    StepReplay(w, cursor);
  }
  EXPECT_TRUE(End::Of(w) == first);
  // A copy steps on by itself.
  World copy = NewWorld(kEasy);
  World original = copy;
  for (int k = 0; k < 50; ++k) StepWorld(copy, kCtlUp);
  EXPECT_EQ(original.steps, 0);
  EXPECT_NE(copy.steps, 0);
}

TEST(WorldTest, TheKeptTileCountIsTheGridsAfterEveryStep) {
  for (int seed : {3, 17, 99}) {
    const Replay r = BotReplay(seed, seed % kDifficulties, 3000);
    World w = NewWorld(r.difficulty);
    ReplayCursor cursor(r);
    while (!WorldEnded(w) && cursor.taken() < r.steps) {
      StepReplay(w, cursor);
      const TileCount grid = RecountTiles(w.field);
      const std::string at = "seed " + std::to_string(seed) + " step " + std::to_string(w.steps);
      ASSERT_EQ(w.field.tiles.left_over, grid.left_over) << at;
      ASSERT_EQ(w.field.tiles.left_over_on, grid.left_over_on) << at;
    }
  }
}

TEST(WorldTest, AnEndedWorldStepsNoFurtherAndAStoppedCheckSaysSo) {
  World w = NewWorld(kEasy);
  QuitWorld(w);
  const End quit = End::Of(w);
  const StepEvents e = StepWorld(w, kCtlUp);
  EXPECT_TRUE(End::Of(w) == quit);
  EXPECT_FALSE(e.landed || e.fell || e.new_level);

  // A check asked to stop stops at once and says where it was.
  const Replay r = BotReplay(5, kEasy, 20000);
  const ReplayCheck stopped = CheckReplay(EncodeReplay(r), r.week, [] { return true; });
  EXPECT_EQ(stopped.error, "");
  EXPECT_TRUE(stopped.outcome.stopped);
  EXPECT_FALSE(stopped.Matches());
  const ReplayCheck whole = CheckReplay(EncodeReplay(r), r.week, [] { return false; });
  EXPECT_TRUE(whole.Matches());
  EXPECT_FALSE(whole.outcome.stopped);
}

// A walk right from (5, 5) onto a 1 at (6, 5) beside the exit; the start's tile and a column
// of other tiles make up the count. The walk ends in step 8, the start's tile is lowered in
// step 9, and step 10 counts it.
TEST(WorldTest, TheExitOpensOnceInTheStepWhoseCountFallsBelowTwenty) {
  struct Case {
    const char* what;
    int start;  // the start's tile
    int rest;   // the steps the other tiles hold
    int opens;  // the step the exit opens in, 0 for none
  };
  const Case cases[] = {
      {"20, and the landing leaves 19", 2, 19, 10},
      {"21, and the landing leaves 20", 2, 20, 0},
      {"19 from the start: open already", 2, 18, 0},
      {"20, and a crumble leaves the count as it was", 1, 20, 0},
  };
  for (const Case& c : cases) {
    World w;
    SetCell(w.field, 5, 5, c.start);
    SetCell(w.field, 6, 5, 1);
    SetCell(w.field, 7, 5, kExitNew);
    for (int y = 10, left = c.rest; left > 0; ++y, left -= kTileMax - 1)
      SetCell(w.field, 10, y, 1 + std::min(left, kTileMax - 1));
    w.field.px = 5;
    w.field.py = 5;
    int opens = 0, times = 0;
    for (int step = 1; step <= 40; ++step) {
      if (StepWorld(w, step == 1 ? kCtlRight : 0).exit_opened) {
        opens = step;
        ++times;
      }
    }
    EXPECT_EQ(w.field.px, 6) << c.what;
    EXPECT_EQ(opens, c.opens) << c.what;
    EXPECT_LE(times, 1) << c.what;
  }
}

}  // namespace
