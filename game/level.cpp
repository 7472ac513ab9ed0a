// The level generator: a seeded random walk that stacks floor tiles on a 46 x 46 grid.
#include "game/level.h"

#include "game/direction.h"

namespace {
// The walk's turns: Rand(1, 4) picks left, right, up or down, in that order.
constexpr Direction kTurns[5] = {kStill, kLeft, kRight, kUp, kDown};

// The walker never comes closer than two cells to the grid's edge, so the five cells it
// raises always lie inside the grid and the outer ring stays holes.
constexpr int kWalkMin = 2;
constexpr int kWalkMax = kMapLast - 2;

int& Cell(LevelState& f, int x, int y) { return f.Map[y * kMapStride + x]; }

// What a cell of value v adds to the two tile counts.
int LeftOverOf(int v) { return v > 1 && v <= kTileMax ? v - 1 : 0; }
int OnOf(int v) { return v > 0 && v <= kTileMax ? 1 : 0; }

void ClearGrid(LevelState& f) {
  f.MapWidth = kMapLast;
  f.MapHeight = kMapLast;
  for (int y = 0; y <= f.MapHeight; ++y)
    for (int x = 0; x <= f.MapWidth; ++x) Cell(f, x, y) = 0;
}

// Raises the cell and its four neighbours.
void Stamp(LevelState& f, int x, int y) {
  ++Cell(f, x, y);
  ++Cell(f, x - 1, y);
  ++Cell(f, x, y - 1);
  ++Cell(f, x + 1, y);
  ++Cell(f, x, y + 1);
}

// Caps the stacks at the highest tile value and counts them.
void CapAndCount(LevelState& f) {
  f.Total = 0;
  f.TotalOn = 0;
  for (int x = 0; x <= f.MapWidth; ++x) {
    for (int y = 0; y <= f.MapHeight; ++y) {
      int& v = Cell(f, x, y);
      if (v > kTileMax) v = kTileMax;
      if (v >= 2) f.Total += v;
      if (v > 0) ++f.TotalOn;
    }
  }
}
}  // namespace

TileCount RecountTiles(const LevelState& f) {
  TileCount count;
  for (int x = 0; x <= f.MapWidth; ++x) {
    for (int y = 0; y <= f.MapHeight; ++y) {
      count.left_over += LeftOverOf(f.At(x, y));
      count.left_over_on += OnOf(f.At(x, y));
    }
  }
  return count;
}

void SetCell(LevelState& f, int x, int y, int value) {
  int& cell = Cell(f, x, y);
  f.tiles.left_over += LeftOverOf(value) - LeftOverOf(cell);
  f.tiles.left_over_on += OnOf(value) - OnOf(cell);
  cell = value;
}

void GetLevel(LevelState& f, int Level, int mode, RandomState& rng) {
  GetSeededLevel(f, Level, mode,
                 static_cast<int64_t>(Level) * 50 + static_cast<int64_t>(mode) * 12468, rng);
}

void GetSeededLevel(LevelState& f, int Level, int mode, int64_t seed, RandomState& rng) {
  rng.SeedRnd(seed);
  ClearGrid(f);

  const int startx = rng.Rand(5, 20);
  const int starty = rng.Rand(5, 20);
  Direction d = kTurns[rng.Rand(1, 4)];
  int x = startx, y = starty;
  int c = 0;

  const int64_t LevelSize = static_cast<int64_t>(Level) * 4 + static_cast<int64_t>(mode) * 15;
  for (int64_t step = 0; step < LevelSize; ++step) {
    x += kCellSteps[d].dx;
    y += kCellSteps[d].dy;
    // The turn chance is drawn on every step, before the run length is looked at.
    if (rng.Rand(0, 5) == 1 || c > 5) {
      d = kTurns[rng.Rand(1, 4)];
      c = 0;
    }
    ++c;
    if (x < kWalkMin) { x = kWalkMin; d = kRight; }
    if (x > kWalkMax) { x = kWalkMax; d = kLeft; }
    if (y < kWalkMin) { y = kWalkMin; d = kDown; }
    if (y > kWalkMax) { y = kWalkMax; d = kUp; }
    Stamp(f, x, y);
  }

  CapAndCount(f);
  Cell(f, x, y) = kExitNew;
  f.tiles = RecountTiles(f);

  f.px = startx;
  f.py = starty;
}
