// The level generator: fixed levels, and the properties every level keeps.
#include "game/level.h"

#include <gtest/gtest.h>

#include <cstring>

#include "functions/display.h"
#include "game/difficulty.h"
#include "game/play_draw.h"
#include "state/random.h"

namespace {

class LevelTest : public ::testing::Test {
 protected:
  void Build(int level, int mode) { GetLevel(Field, level, mode, rng); }
  bool FindExit(int& ex, int& ey) const {
    for (int y = 0; y <= kMapLast; ++y)
      for (int x = 0; x <= kMapLast; ++x)
        if (Field.At(x, y) == 8) {
          ex = x;
          ey = y;
          return true;
        }
    return false;
  }
  LevelState Field;
  RandomState rng;
};

TEST_F(LevelTest, FirstLevelsOfEachDifficulty) {
  struct Case {
    int mode, startx, starty, exitx, exity, total, totalon;
  };
  const Case cases[] = {
      {kEasy, 5, 9, 5, 5, 10, 14},
      {kMedium, 7, 19, 6, 19, 87, 34},
      {kHard, 8, 14, 20, 4, 130, 82},
  };
  for (const Case& c : cases) {
    Build(1, c.mode);
    int ex = -1, ey = -1;
    ASSERT_TRUE(FindExit(ex, ey)) << c.mode;
    EXPECT_EQ(Field.px, c.startx) << c.mode;
    EXPECT_EQ(Field.py, c.starty) << c.mode;
    EXPECT_EQ(ex, c.exitx) << c.mode;
    EXPECT_EQ(ey, c.exity) << c.mode;
    EXPECT_EQ(Field.Total, c.total) << c.mode;
    EXPECT_EQ(Field.TotalOn, c.totalon) << c.mode;
  }
}

TEST_F(LevelTest, FirstEasyLevelIsAStripDownColumnFive) {
  Build(1, kEasy);
  int expected[2501] = {};
  const int column5[] = {1, 8, 3, 3, 2, 1};  // rows 4 to 9
  for (int i = 0; i < 6; ++i) expected[(4 + i) * kMapStride + 5] = column5[i];
  for (int y = 5; y <= 8; ++y) expected[y * kMapStride + 4] = expected[y * kMapStride + 6] = 1;
  for (int y = 0; y <= kMapLast; ++y)
    for (int x = 0; x <= kMapLast; ++x)
      EXPECT_EQ(Field.At(x, y), expected[y * kMapStride + x]) << x << "," << y;
}

TEST_F(LevelTest, CameraStartsOnThePlayerWithoutEasing) {
  SetDisplaySize(1600, 900);
  Build(1, kMedium);  // start (7, 19)
  Camera c;
  AimCamera(c, Field);
  EXPECT_EQ(c.aimx, 800.0f - 7 * 64);
  EXPECT_EQ(c.aimy, 450.0f - 19 * 64);
  EXPECT_EQ(c.scrollx, c.aimx);
  EXPECT_EQ(c.scrolly, c.aimy);
  ResetDisplayState();
}

TEST_F(LevelTest, EveryLevelKeepsItsShape) {
  for (int mode = kEasy; mode <= kHard; ++mode) {
    for (int level = 1; level <= 80; ++level) {
      Build(level, mode);
      SCOPED_TRACE(testing::Message() << "mode " << mode << " level " << level);
      EXPECT_EQ(Field.MapWidth, 45);
      EXPECT_EQ(Field.MapHeight, 45);
      int exits = 0, total = 0, totalon = 0;
      for (int y = 0; y <= kMapLast; ++y) {
        for (int x = 0; x <= kMapLast; ++x) {
          const int v = Field.At(x, y);
          const bool ring = x == 0 || y == 0 || x == kMapLast || y == kMapLast;
          if (ring) {
            EXPECT_EQ(v, 0) << x << "," << y;
          }
          EXPECT_TRUE(v >= 0 && (v <= 6 || v == 8)) << v;
          if (v == 8) ++exits;
          if (v >= 2 && v <= 6) total += v;
          if (v > 0) ++totalon;
        }
      }
      EXPECT_EQ(exits, 1);
      EXPECT_GT(Field.At(Field.px, Field.py), 0);
      EXPECT_EQ(totalon, Field.TotalOn);
      // The exit was counted with its value before it became 8.
      EXPECT_GE(Field.Total, total);
      EXPECT_LE(Field.Total, total + 6);
      const TileCount grid = RecountTiles(Field);
      EXPECT_EQ(Field.tiles.left_over, grid.left_over);
      EXPECT_EQ(Field.tiles.left_over_on, grid.left_over_on);
      EXPECT_EQ(grid.left_over_on, totalon - 1);
    }
  }
}

TEST_F(LevelTest, SameLevelComesOutTheSameWhateverRanBefore) {
  Build(9, kHard);
  int first[2501];
  std::memcpy(first, Field.Map, sizeof first);
  const int px = Field.px, py = Field.py, total = Field.Total;

  Build(40, kMedium);  // a bigger level leaves more to clear
  rng.SeedRnd(777);
  for (int i = 0; i < 50; ++i) rng.Rand(0, 100);
  Build(9, kHard);
  EXPECT_EQ(std::memcmp(first, Field.Map, sizeof first), 0);
  EXPECT_EQ(Field.px, px);
  EXPECT_EQ(Field.py, py);
  EXPECT_EQ(Field.Total, total);
}

// Every value a cell can be set to, from every value: the kept count is the grid's.
TEST_F(LevelTest, SettingCellsKeepsTheTileCount) {
  Build(3, kMedium);
  const int values[] = {-2, -1, 0, 1, 2, 3, 5, 6, 7, 8};
  for (int from : values) {
    for (int to : values) {
      SetCell(Field, 10, 10, from);
      SetCell(Field, 10, 10, to);
      const TileCount grid = RecountTiles(Field);
      ASSERT_EQ(Field.tiles.left_over, grid.left_over) << from << " to " << to;
      ASSERT_EQ(Field.tiles.left_over_on, grid.left_over_on) << from << " to " << to;
    }
  }
}

TEST_F(LevelTest, WalkEndingOnItsStartMakesTheStartTheExit) {
  Build(7, kEasy);
  EXPECT_EQ(Field.At(Field.px, Field.py), 8);
}

}  // namespace
