// The pause menu and screenshots.
#pragma once
#include <string>

// What the pause menu returns (and fps passes on from it).
enum PauseResult : int { kPauseContinue = 1, kPauseQuit = 99 };

// kPauseContinue or kPauseQuit.
int PauseMe();
void SaveScreenshot();
// `txt` without the characters that are unsafe in file names.
std::string SFW(const std::string& txt);
