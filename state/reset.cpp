// Every state struct of this folder, reset in one place (see reset.h).
#include "state/reset.h"

#include "state/app.h"
#include "state/debug_log.h"
#include "state/random.h"
#include "state/settings.h"

void ResetSharedState() {
  ResetAppState();
  ResetSettingsState();
  ResetRandomState();
  CloseDebugLog();
}
