// The application shell: start-up, the title screen and the closing screen.
#pragma once

// The whole run: start-up, then the title screen until the player quits. Never returns.
[[noreturn]] void RunGame();

// Eases the background tint one step and draws the diagonal bands.
void AddGradient();

// Saves settings and scores, shows the closing screen and ends the run.
[[noreturn]] void Finish();

// Saves settings and scores and closes the log, touching no display: what the game does
// when its display is gone for good (platform::SetDisplayLostSaver).
void SaveWithoutDisplay();

// Gives the framework its calls up into the shell and the game (functions/hooks.h).
void InstallHooks();
