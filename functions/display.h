// Opening and re-opening the display: the resolution list, the engine, the colour depth,
// the virtual resolution, the crash guard, and the reload of every asset.
#pragma once

struct DisplayState {
  int ResolutionW[2500] = {};  // usable resolutions at 1..MostResses
  int ResolutionH[2500] = {};
  int MostResses = 0;
  int MyScrw = 800, MyScrh = 600;   // real size of the open display
  int JScrw = 1280, JScrh = 960;    // virtual drawing resolution
  int FirstRun = 0;                 // 1 once the first asset load has finished
};

// Read-only: the calls below are the only way to change it.
extern const DisplayState& Display;

// Opens (or re-opens) the display from the settings and reloads every asset.
// Expects the game folder as the working folder and leaves it there.
void ChangeRes();
// The real size of the display and the virtual resolution that follows its aspect: 1280 x 960
// for 4:3, 1600 x 900 for 16:9, 1440 x 900 for 16:10. ChangeRes takes the requested size this
// way when the system lists it.
void SetDisplaySize(int w, int h);
// The first asset load has finished (the jingle started): later ChangeRes calls re-open.
void EndFirstRun();
// As in a fresh process: no resolutions listed, 800 x 600, the first run ahead.
void ResetDisplayState();
