// The reset of every layer (see reset.h).
#include "main/reset.h"

#include "game/reset.h"
#include "main/about.h"
#include "main/backdrop.h"
#include "main/online_panel.h"
#include "main/shell.h"
#include "wordlist/wordbank.h"

void ResetAllState() {
  ResetGameState();
  ResetWordBank();
  ResetOnlinePanelState();
  ResetCredits();
  ResetBackdrop();
  InstallHooks();
}
