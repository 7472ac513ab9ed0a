// Every state struct of this folder, reset in one place (see reset.h).
#include "game/reset.h"

#include "functions/reset.h"
#include "game/difficulty.h"
#include "game/play.h"

void ResetGameState() {
  ResetFrameworkState();
  SetGameMode(kEasy);
  SetDailyChosen(false);
  SetLevelOverviews(true);
  ForgetGhost();
}
