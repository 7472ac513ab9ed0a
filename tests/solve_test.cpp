// The route search: small fields drawn by hand whose best costs are known, and the routes it
// finds on real levels walked through a real world, which must end the level at the cost the
// search gave.
#include "game/solve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/difficulty.h"
#include "game/world.h"

namespace {

constexpr int kCorner = 2;  // drawn fields start here, inside the grid's ring of holes
constexpr int kActionSteps = 3;

// A field from rows of text: '.' a hole, '1' to '6' a tile, 'E' the exit; 'a' to 'f' the start
// on a tile of 1 to 6, 'X' the start on the exit.
LevelState Draw(const std::vector<std::string>& rows) {
  LevelState f;
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) {
      const char c = rows[y][x];
      const int cx = kCorner + static_cast<int>(x), cy = kCorner + static_cast<int>(y);
      int v = 0;
      if (c >= '1' && c <= '6') v = c - '0';
      if (c >= 'a' && c <= 'f') v = c - 'a' + 1;
      if (c == 'E' || c == 'X') v = kExitNew;
      if ((c >= 'a' && c <= 'f') || c == 'X') {
        f.px = cx;
        f.py = cy;
      }
      f.Map[cy * kMapStride + cx] = v;
      if (v > 0) ++f.TotalOn;
    }
  }
  f.tiles = RecountTiles(f);
  return f;
}

// A world standing at the start of `field`.
World WorldOn(const LevelState& field) {
  World w = NewWorld(kEasy);
  w.field = field;
  return w;
}

World WorldOnLevel(int level, int difficulty) {
  World w = NewWorld(difficulty);
  w.Level = level;
  GetLevel(w.field, level, difficulty, w.rng);
  return w;
}

// Where walking a route in a world got to.
struct Walked {
  bool exit_taken = false;  // the level's tally started
  bool ended = false;       // the game ended on the way
  int Killed = 0;           // counted crumbles the finished level was scored with
};

Walked Walk(World& w, const std::vector<Direction>& moves) {
  Walked got;
  const int kills_before = w.TotalKills;
  for (uint8_t controls : RouteControls(moves, kActionSteps)) {
    got.exit_taken = StepWorld(w, controls).exit_taken;
    got.ended = WorldEnded(w);
    if (got.ended || got.exit_taken) break;
  }
  // The tally runs on; the level is scored with the count at its end.
  while (got.exit_taken && !got.ended && !StepWorld(w, 0).new_level) got.ended = WorldEnded(w);
  got.Killed = w.TotalKills - kills_before;
  return got;
}

struct FieldCase {
  const char* name;
  std::vector<std::string> rows;
  bool found;
  int lives;  // the best route's cost
};

TEST(SolveTest, HandMadeFieldsHaveTheirKnownBestCost) {
  const FieldCase cases[] = {
      {"a tile of 1 to the exit: its crumble is the free one", {"aE"}, true, 0},
      {"a tile of 2 to the exit: nothing crumbles", {"bE"}, true, 0},
      {"standing on the exit already", {"X3"}, true, 0},
      {"two tiles of 1 in a line force one life", {"a1E"}, true, 1},
      {"three force two", {"a11E"}, true, 2},
      {"the way round over the 3s costs nothing", {"a1E", "333"}, true, 0},
      {"25 steps left: walking back and forth to below 20 is free", {"f6666E"}, true, 0},
      {"steps in a dead end are walked in and out", {"c2E", "6..", "6..", "6..", "6.."}, true, 0},
      {"a dead end of 1 off the way is left alone", {"1..", "b2E"}, true, 0},
      {"the short way of 1s costs less than the long one", {"a1E", "1.1", "111"}, true, 1},
      {"the exit behind a hole", {"a.E"}, false, 0},
      {"25 steps out of reach behind the exit", {"aE.66666"}, false, 0},
      {"the start on a hole", {".E"}, false, 0},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LevelState field = Draw(c.rows);
    const Solution s = SolveField(field);
    EXPECT_EQ(s.found, c.found);
    EXPECT_TRUE(s.exhaustive);
    if (!c.found || !s.found) continue;
    EXPECT_EQ(s.lives_lost, c.lives);
    EXPECT_EQ(s.lives_lost, std::max(0, s.crumbles - 1));
    EXPECT_EQ(s.lives_floor, c.lives);

    World w = WorldOn(field);
    const Walked got = Walk(w, s.moves);
    EXPECT_TRUE(got.exit_taken) << RouteText(s.moves);
    EXPECT_FALSE(got.ended);
    EXPECT_EQ(got.Killed, c.lives);
  }
}

TEST(SolveTest, RoutesOnRealLevelsEndTheLevelAtTheirCostInARealWorld) {
  SolveLimits limits;
  limits.max_nodes = 20'000;
  limits.table_bits = 16;
  for (int difficulty = kEasy; difficulty <= kHard; ++difficulty) {
    for (int level = 1; level <= 20; ++level) {
      SCOPED_TRACE("difficulty " + std::to_string(difficulty) + " level " +
                   std::to_string(level));
      const Solution s = SolveLevel(level, difficulty, limits);
      if (level <= 3) {
        EXPECT_TRUE(s.found);
      }
      if (!s.found) continue;
      EXPECT_LE(s.lives_floor, s.lives_lost);
      EXPECT_EQ(s.exhaustive, s.lives_floor == s.lives_lost);
      World w = WorldOnLevel(level, difficulty);
      const Walked got = Walk(w, s.moves);
      if (s.lives_lost > kLives) {
        // More than a game has: the world runs out of lives on the way.
        EXPECT_EQ(w.endofgame, kGameOutOfLives);
        continue;
      }
      EXPECT_TRUE(got.exit_taken) << RouteText(s.moves);
      EXPECT_FALSE(got.ended);
      EXPECT_EQ(got.Killed, s.lives_lost);
    }
  }
}

TEST(SolveTest, ABoundedSearchSaysWhatStoppedItAndKeepsTheRouteItHas) {
  // Hard level 20: the built route costs a life, and a search for one costing none does not
  // settle in a few fields.
  SolveLimits limits;
  limits.max_nodes = 50;
  limits.table_bits = 10;
  const Solution by_nodes = SolveLevel(20, kHard, limits);
  EXPECT_FALSE(by_nodes.exhaustive);
  EXPECT_EQ(by_nodes.bound, SolveBound::kNodes);
  EXPECT_TRUE(by_nodes.found);
  EXPECT_EQ(by_nodes.lives_floor, 0);
  EXPECT_GT(by_nodes.lives_lost, by_nodes.lives_floor);

  limits.max_nodes = 1'000'000;
  limits.stop = [] { return true; };
  const Solution stopped = SolveLevel(20, kHard, limits);
  EXPECT_FALSE(stopped.exhaustive);
  EXPECT_EQ(stopped.bound, SolveBound::kStopped);
  EXPECT_EQ(stopped.moves, by_nodes.moves);
}

TEST(SolveTest, RouteTextAndControls) {
  const std::vector<Direction> moves = {kUp, kDown, kLeft, kRight};
  EXPECT_EQ(RouteText(moves), "U D L R");
  EXPECT_EQ(RouteText({}), "");
  const std::vector<uint8_t> controls = RouteControls({kRight}, 2);
  const std::vector<uint8_t> expected = {0, kCtlRight, kCtlRight, kCtlRight, kCtlRight,
                                         kCtlRight, kCtlRight, kCtlRight, kCtlRight, 0,
                                         kCtlAction, kCtlAction};
  EXPECT_EQ(controls, expected);
}

}  // namespace
