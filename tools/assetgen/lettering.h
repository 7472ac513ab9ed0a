// Display lettering for the logos: a text mask with a drop shadow, an outline and a gradient.
#pragma once

#include <string>

#include "image.h"
#include "text.h"

namespace assetgen {

struct Lettering {
  Color top, bottom;         // fill gradient from the top of the ink to its bottom
  Color outline;
  float outlineWidth = 2.0f;
  Color shadow{0, 0, 0, 0.55f};
  int shadowDx = 2, shadowDy = 3;
  float shadowBlur = 2.5f;
  Color gloss{1, 1, 1, 0.0f};  // a light band over the upper half of the letters
};

inline Lettering Letters(Color top, Color bottom, Color outline, float outlineWidth) {
  Lettering l;
  l.top = top, l.bottom = bottom, l.outline = outline, l.outlineWidth = outlineWidth;
  return l;
}

// The ink of `text` at the largest size up to `size` whose width fits `maxWidth`.
Mask FittedInk(const FontFace& font, const std::string& text, float size, int maxWidth, float tracking = 0.0f);

// Draws `ink` with its top-left corner at (x, y).
void DrawLettering(Image& img, const Mask& ink, int x, int y, const Lettering& style);

}  // namespace assetgen
