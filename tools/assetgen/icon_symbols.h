// The symbols of the framework's 16 x 16 icon strip, as distance functions.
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

// Frame n of the strip; the frames with a role in the framework are named in
// platform/icon_strip.h.
std::vector<IconSymbol> IconSymbols();

}  // namespace assetgen
