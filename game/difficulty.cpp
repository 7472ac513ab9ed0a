// The title screen's difficulty.
#include "game/difficulty.h"

namespace {
int Chosen = kEasy;
}  // namespace

int GameMode() { return Chosen; }

void SetGameMode(int mode) { Chosen = mode; }
