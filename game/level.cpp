// The level generator: a seeded random walk that stacks floor tiles on a 46 x 46 grid.
#include "game/level.h"

#include "functions/display.h"
#include "game/direction.h"
#include "state/random.h"

LevelState Field;

namespace {
// The walk's turns: Rand(1, 4) picks left, right, up or down, in that order.
constexpr Direction kTurns[5] = {kStill, kLeft, kRight, kUp, kDown};

// The walker never comes closer than two cells to the grid's edge, so the five cells it
// raises always lie inside the grid and the outer ring stays holes.
constexpr int kWalkMin = 2;
constexpr int kWalkMax = kMapLast - 2;

void ClearGrid(LevelState& f) {
  f.MapWidth = kMapLast;
  f.MapHeight = kMapLast;
  for (int y = 0; y <= f.MapHeight; ++y)
    for (int x = 0; x <= f.MapWidth; ++x) f.At(x, y) = 0;
}

// Raises the cell and its four neighbours.
void Stamp(LevelState& f, int x, int y) {
  ++f.At(x, y);
  ++f.At(x - 1, y);
  ++f.At(x, y - 1);
  ++f.At(x + 1, y);
  ++f.At(x, y + 1);
}

// Caps the stacks at the highest tile value and counts them.
void CapAndCount(LevelState& f) {
  f.Total = 0;
  f.TotalOn = 0;
  for (int x = 0; x <= f.MapWidth; ++x) {
    for (int y = 0; y <= f.MapHeight; ++y) {
      int& v = f.At(x, y);
      if (v > kTileMax) v = kTileMax;
      if (v >= 2) f.Total += v;
      if (v > 0) ++f.TotalOn;
    }
  }
}
int Difficulty = 0;

}  // namespace

int GameMode() {
  return Difficulty;
}

void SetGameMode(int mode) {
  Difficulty = mode;
}

void GetLevel(int Level) {
  LevelState& f = Field;
  SeedRnd(static_cast<int64_t>(Level) * 50 + static_cast<int64_t>(GameMode()) * 12468);
  ClearGrid(f);

  const int startx = Rand(5, 20);
  const int starty = Rand(5, 20);
  Direction d = kTurns[Rand(1, 4)];
  int x = startx, y = starty;
  int c = 0;

  const int64_t LevelSize = static_cast<int64_t>(Level) * 4 + static_cast<int64_t>(GameMode()) * 15;
  for (int64_t step = 0; step < LevelSize; ++step) {
    x += kCellSteps[d].dx;
    y += kCellSteps[d].dy;
    // The turn chance is drawn on every step, before the run length is looked at.
    if (Rand(0, 5) == 1 || c > 5) {
      d = kTurns[Rand(1, 4)];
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
  f.At(x, y) = kExitNew;

  f.px = startx;
  f.py = starty;
  f.aimx = static_cast<float>(Display.JScrw / 2 - f.px * kCellSize);
  f.aimy = static_cast<float>(Display.JScrh / 2 - f.py * kCellSize);
  f.scrollx = f.aimx;
  f.scrolly = f.aimy;
}
