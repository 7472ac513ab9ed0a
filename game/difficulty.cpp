// The title screen's difficulty and the difficulties' names.
#include "game/difficulty.h"

namespace {
int Chosen = kEasy;
bool Daily = false;
}  // namespace

int GameMode() { return Chosen; }

void SetGameMode(int mode) { Chosen = mode; }

const char* ModeName(int mode) {
  static const char* const names[kDifficulties] = {"Easy", "Medium", "Hard"};
  return mode >= kEasy && mode <= kHard ? names[mode] : "";
}

bool DailyChosen() { return Daily; }

void SetDailyChosen(bool daily) { Daily = daily; }
