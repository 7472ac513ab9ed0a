// The settings slots, the control table and the setup file "Setup.ini".
//
// Options slots: 1 full screen, 2 widescreen virtual resolution in use, 3 graphics engine,
// 4 index of the resolution in use, 5/6 requested width/height, 7 slow-system mode,
// 11/12/13 master/sound/music volume (0 to 100), 14 audio driver (index into AuxDrivers).
#pragma once
#include <string>
#include <vector>

struct SettingsState {
  int Options[100] = {};
  int KeyV[101] = {};  // control codes by slot; player p owns (p - 1) * 20 + slot
};

extern SettingsState Settings;

// Default controls and settings of a first run.
void SetDefaultSettings();

// Reads "Setup.ini" from the current folder. Returns true when an AUDIODRIVER line was read.
bool ReadSetup();

// Picks slot 14 from the driver names when the setup file named none.
void ChooseAudioDriver();

// The lines SaveIni writes, in order, without line ends.
std::vector<std::string> SetupLines();

// Writes "Setup.ini" in the parent of the game folder. Expects the game folder to be the
// working folder and leaves it there. A failed save changes nothing on disk.
void SaveIni();
