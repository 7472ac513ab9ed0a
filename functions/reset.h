// Back to a fresh process's framework state, for tests (see state/reset.h).
#pragma once

// Every state struct of functions/, the upward hooks emptied, then ResetSharedState.
void ResetFrameworkState();
