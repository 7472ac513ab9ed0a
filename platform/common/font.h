// TrueType fonts rasterised with FreeType into one atlas of glyphs 32 to 255.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/image.h"

namespace platform {

// Where a glyph sits in the atlas and how it is placed on a line, in pixels.
struct Glyph {
  int x = 0, y = 0, w = 0, h = 0;  // rectangle in the atlas (w or h 0: nothing to draw)
  int left = 0;                    // from the pen position to the bitmap's left edge
  int top = 0;                     // from the top of the line to the bitmap's top edge
  int advance = 0;                 // pen movement after the glyph
};

struct RasterFont {
  Pixmap atlas;                  // white, coverage in alpha
  std::array<Glyph, 256> glyphs; // by Latin-1 code; codes below 32 stay empty
  int line_height = 0;
};

// Rasterises the font's outlines at `size` pixels (1 to 1024), anti-aliased when `smooth`,
// else one bit per pixel. Glyphs reaching more than a few em from their origin, and those
// that would not fit an atlas of 4096 x 4096, are left out. Nothing when the data is not a
// font FreeType can read or no glyph fits.
std::optional<RasterFont> RasteriseFont(const std::vector<uint8_t>& ttf, int size, bool smooth);

}  // namespace platform
