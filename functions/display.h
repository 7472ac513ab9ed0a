// Opening and re-opening the display: the resolution list, the engine, the colour depth,
// the virtual resolution, the crash guard, and the reload of every asset.
#pragma once

// Written by functions/display.cpp; FirstRun by functions/assets.cpp.
struct DisplayState {
  int ResolutionW[2500] = {};  // usable resolutions at 1..MostResses
  int ResolutionH[2500] = {};
  int MostResses = 0;
  int MyScrw = 800, MyScrh = 600;   // real size of the open display
  int JScrw = 1280, JScrh = 960;    // virtual drawing resolution
  int FirstRun = 0;                 // 1 once the first asset load has finished
};

extern DisplayState Display;

// Opens (or re-opens) the display from the settings and reloads every asset.
// Expects the game folder as the working folder and leaves it there.
void ChangeRes();
