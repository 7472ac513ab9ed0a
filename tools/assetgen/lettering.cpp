// Display lettering: shadow, outline, gradient fill and an optional gloss band, in that order.
#include "lettering.h"

#include <algorithm>

namespace assetgen {

Mask FittedInk(const FontFace& font, const std::string& text, float size, int maxWidth, float tracking) {
  Mask ink = font.Ink(text, size, 0, tracking);
  if (ink.Width() <= maxWidth) return ink;
  // Takes width as proportional to size and shrinks tracking alike: ink 300 wide at size 60 with a
  // limit of 200 is redrawn at 40.
  const float fitted = size * static_cast<float>(maxWidth) / static_cast<float>(ink.Width());
  return font.Ink(text, fitted, 0, tracking * fitted / size);
}

void DrawLettering(Image& img, const Mask& ink, int x, int y, const Lettering& style) {
  // Dilated and Blurred keep the mask's size, so the rim and blur need this margin; the defaults
  // give 2 + 5 + 2 = 9.
  const int pad = static_cast<int>(style.outlineWidth + style.shadowBlur * 2.0f) + 2;
  Mask padded(ink.Width() + 2 * pad, ink.Height() + 2 * pad);
  padded.Union(ink, pad, pad);
  Mask outline = Dilated(padded, style.outlineWidth);
  img.Fill(Blurred(outline, style.shadowBlur), style.shadow, x - pad + style.shadowDx, y - pad + style.shadowDy);
  img.Fill(outline, style.outline, x - pad, y - pad);
  const float h = static_cast<float>(std::max(1, ink.Height()));
  img.FillShaded(ink, [&](int, int py) {
    float t = py / h;
    Color c = Mix(style.top, style.bottom, t);
    // The gloss alpha is the blend strength, 0 leaving the plain gradient. On ink 40 high it
    // covers rows 0 to 17.
    return t < 0.45f ? Mix(c, {style.gloss.r, style.gloss.g, style.gloss.b, 1}, style.gloss.a) : c;
  }, x, y);
}

}  // namespace assetgen
