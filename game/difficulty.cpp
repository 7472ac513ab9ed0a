// The title screen's difficulty.
#include "game/difficulty.h"

namespace {
int Difficulty = 0;
}  // namespace

int GameMode() { return Difficulty; }

void SetGameMode(int mode) { Difficulty = mode; }
