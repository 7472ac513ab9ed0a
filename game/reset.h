// Back to a fresh process's game state, for tests (see state/reset.h).
#pragma once

// The title screen's difficulty, the level overviews and the ghost, then ResetFrameworkState.
void ResetGameState();
