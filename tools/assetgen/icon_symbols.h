// The 64 symbols of the framework's 16 x 16 icon strip, as distance functions.
#pragma once

#include <functional>
#include <vector>

#include "shapes.h"

namespace assetgen {

struct IconSymbol {
  std::function<float(Vec)> shape;  // empty when the symbol is a letter
  char letter = 0;                  // drawn from the bold font instead of `shape`
  float hollowFill = 1.0f;          // alpha of the enclosed inside (the key cap keeps room for its label)
  std::function<float(Vec)> inside; // the enclosed area that gets `hollowFill`
};

// Frame n of the strip. Roles fixed by the framework: 0 the engine test's sprite, 3 key cap,
// 7 graph point, 8-10 joystick direction/button/axis, 11-12 4:3 and wide screen, 13-14 window
// and full screen, 18-20 choices, 21-23 slider ends and knob, 24-29 audio drivers, 63 pointer.
std::vector<IconSymbol> IconSymbols();

}  // namespace assetgen
