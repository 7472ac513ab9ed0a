// Stone slabs: the floor tiles of the game and the letter tiles of its title logo.
#pragma once

#include <cstdint>

#include "image.h"

namespace assetgen {

struct SlabStyle {
  int size = 64;          // frame edge in pixels; the slab leaves a small gap to its neighbours
  Color base;             // stone colour before texture and light
  float wear = 0.0f;      // 0 pristine .. 1 about to crumble: chips, cracks, broken pieces
  uint32_t seed = 1;
};

// Paints a slab. `label` (an ink mask, may be null) is painted centred on it in `labelColor`
// with an outline and a shadow; cracks run across the label too.
Image PaintSlab(const SlabStyle& style, const Mask* label, Color labelColor);

// Colour of the tile of value 1 (red, worn) to 6 (blue, fresh).
Color TileColor(int value);

}  // namespace assetgen
