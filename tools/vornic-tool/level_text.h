// A level's field as text, the form `vornic-tool level` prints and `vornic-tool daily` shares.
#pragma once
#include "game/level.h"

namespace tool {
// Prints the start and exit cells, the tile totals and the grid, a row a line.
void PrintLevel(const LevelState& field);
}  // namespace tool
