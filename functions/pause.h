// The pause menu and screenshots.
#pragma once
#include <string>

// 1 = continue, 99 = quit the game.
int PauseMe();
void SaveScreenshot();
// `txt` without the characters that are unsafe in file names.
std::string SFW(const std::string& txt);
