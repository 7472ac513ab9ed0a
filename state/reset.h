// Back to a fresh process's shared state, for tests. Each layer has one such routine beside
// its state's definitions, calling the one below it; main/reset.h resets every layer.
#pragma once

// AppState and the folders, SettingsState, RandomState; closes the debug log.
void ResetSharedState();
