// The four ways to walk, one numbering for the level generator's walk and the world's
// (World::panim keeps a Direction; kStill is standing).
#pragma once

enum Direction : int { kStill = 0, kUp = 1, kDown = 2, kLeft = 3, kRight = 4 };

// One cell's step in each direction, by Direction.
struct CellStep {
  int dx, dy;
};
inline constexpr CellStep kCellSteps[5] = {{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}};
