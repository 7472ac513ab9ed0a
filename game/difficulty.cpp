// The title screen's difficulty.
#include "game/difficulty.h"

namespace {
int Chosen = kEasy;
bool Daily = false;
}  // namespace

int GameMode() { return Chosen; }

void SetGameMode(int mode) { Chosen = mode; }

bool DailyChosen() { return Daily; }

void SetDailyChosen(bool daily) { Daily = daily; }
