// Back to a fresh process's game state, for tests (see state/reset.h).
#pragma once

// LevelState and PlayState, then ResetFrameworkState.
void ResetGameState();
