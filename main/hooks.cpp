// The one place where the framework's upward hooks (functions/hooks.h) are filled in.
#include "functions/hooks.h"

#include "game/play.h"
#include "main/shell.h"

void InstallHooks() {
  SetHooks({AddGradient, Finish, AddPlayScore});
}
