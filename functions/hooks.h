// The framework's calls up into the layers above it. functions/ may not include game/ or
// main/ (the build refuses), yet three rules of the design reach upward: the loading screen,
// the engine test and name entry draw the title screen's background, the frame hook closes
// the program through the closing screen, and Gimme adds points to the game in progress.
// Each is one function pointer here, filled in by InstallHooks (main/hooks.cpp) at start-up.
#pragma once

struct HookTable {
  // Eases the title screen's tint one step and draws its bands (main/backdrop.cpp AddGradient).
  void (*DrawBackground)() = nullptr;
  // Saves, shows the closing screen and ends the run; never returns (main/closing.cpp Finish).
  void (*Finish)() = nullptr;
  // Adds points to the score of the game in progress (game/play.cpp AddPlayScore).
  void (*AddScore)(int points) = nullptr;
};

// Fills in the table (main/hooks.cpp, at start-up); ResetHooks empties it (for tests).
void SetHooks(const HookTable& hooks);
void ResetHooks();

// The calls through the table. An unset hook draws and adds nothing; FinishRun without one
// ends the run at once.
void DrawBackground();
[[noreturn]] void FinishRun();
void AddScore(int points);
