// Back to a fresh process's game state, for tests (see state/reset.h).
#pragma once

// The title screen's difficulty and the level overviews, then ResetFrameworkState.
void ResetGameState();
