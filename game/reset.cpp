// Every state struct of this folder, reset in one place (see reset.h).
#include "game/reset.h"

#include "functions/reset.h"
#include "game/level.h"
#include "game/play.h"

void ResetGameState() {
  ResetFrameworkState();
  Field = LevelState{};
  Play = PlayState{};
  SetGameMode(0);
}
