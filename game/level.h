// Level generation: the tile field a level is played on, made by a seeded random walk. The
// same level number and difficulty always give the same field.
#pragma once
#include <cstdint>

#include "state/random.h"

// Cell values: 0 hole, 1 to 6 floor tile (lowered each time it is left, crumbles at 0),
// 7 the exit after it was first left, 8 the exit as generated.
constexpr int kMapStride = 50;     // row stride of Map; columns 0 to MapWidth are used
constexpr int kMapLast = 45;       // highest column and row of the grid
constexpr int kCellSize = 64;      // a cell in virtual-screen units
constexpr int kTileMax = 6;        // the highest floor tile
constexpr int kExitLeft = 7;       // the exit once it has been left
constexpr int kExitNew = 8;        // the exit as generated

// The tiles left on a field: the sum of (value - 1) over the tiles 2 to 6 (the steps that
// remain), and the number of tiles 1 to 6.
struct TileCount {
  int left_over = 0, left_over_on = 0;
  bool operator==(const TileCount&) const = default;
};

// A level's field and the player's cell on it. Part of a game world (game/world.h), which
// lowers its cells through LowerCell.
struct LevelState {
  int Map[2501] = {};  // cell (x, y) at y * kMapStride + x
  int MapWidth = kMapLast, MapHeight = kMapLast;
  int Total = 0;    // sum of the values 2 to 6 when the level was made
  int TotalOn = 0;  // cells above 0 when the level was made, the exit included
  int px = 0, py = 0;  // the player's cell
  // The tile count as it stands, kept by GetLevel and SetCell, so no step walks the grid.
  TileCount tiles;

  int At(int x, int y) const { return Map[y * kMapStride + x]; }
};

// True when (x, y) is a cell of the 46 x 46 grid.
inline bool InGrid(int x, int y) { return x >= 0 && y >= 0 && x <= kMapLast && y <= kMapLast; }

// Builds level `Level` (1 up) of difficulty `mode` (0 Easy, 1 Medium, 2 Hard) into `f` and
// puts the player on the start cell. Reseeds `rng` and draws the walk from it.
void GetLevel(LevelState& f, int Level, int mode, RandomState& rng);
// The same walk, the size of level `Level` of `mode`, drawn from `seed` instead of the seed
// the level number and difficulty give.
void GetSeededLevel(LevelState& f, int Level, int mode, int64_t seed, RandomState& rng);

// Sets cell (x, y) of the grid to `value`, keeping the tile count.
void SetCell(LevelState& f, int x, int y, int value);

// The tile count of `f` by walking the whole grid, as f.tiles should be.
TileCount RecountTiles(const LevelState& f);
