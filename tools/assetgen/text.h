// Text as coverage masks, rendered with FreeType from the fonts the game ships.
#pragma once

#include <string>

#include "image.h"

namespace assetgen {

class FontFace {
 public:
  explicit FontFace(const std::string& path);  // throws when FreeType cannot open the file
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // The ink of `text` (one byte per character, Latin-1) at `pixelSize`, cropped to the drawn
  // pixels plus `pad` empty pixels on every side. `tracking` adds pixels between letters.
  Mask Ink(const std::string& text, float pixelSize, int pad, float tracking = 0.0f) const;

  // Whether the font maps every character code in [first, last].
  bool Covers(int first, int last) const;

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace assetgen
