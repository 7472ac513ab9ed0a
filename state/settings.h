// The settings slots and the control table; functions/setup_file.h reads and writes them
// as "Setup.ini".
//
// Options slots: 1 full screen, 2 widescreen virtual resolution in use, 3 graphics engine,
// 4 index of the resolution in use, 5/6 requested width/height, 7 slow-system mode,
// 11/12/13 master/sound/music volume (0 to 100), 14 audio driver (index into AuxDrivers).
#pragma once

struct SettingsState {
  int Options[100] = {};
  int KeyV[101] = {};  // control codes by slot; player p owns (p - 1) * 20 + slot
};

extern SettingsState Settings;

// Default controls and settings of a first run.
void SetDefaultSettings();
