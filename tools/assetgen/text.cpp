// FreeType text rendering into masks: glyph layout with kerning, then a crop to the ink.
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assetgen {

// Holds the FreeType library and the one face opened from it, which live as long as the FontFace.
// Ink sets the size on that shared face and loads glyphs into its single slot, so each call sets
// up its own size and copies a glyph's pixels out before loading the next. It lays the text out
// twice, once to measure and once to draw.
struct FontFace::Impl {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
};

FontFace::FontFace(const std::string& path) : impl_(new Impl) {
  if (FT_Init_FreeType(&impl_->lib) != 0 || FT_New_Face(impl_->lib, path.c_str(), 0, &impl_->face) != 0) {
    // A constructor that throws gets no destructor call, so everything is released here. Closing
    // the library also frees any face it still owns.
    if (impl_->lib) FT_Done_FreeType(impl_->lib);
    delete impl_;
    throw std::runtime_error("FreeType cannot open " + path);
  }
}

FontFace::~FontFace() {
  // The face goes first: closing the library would free it and leave this handle dangling.
  FT_Done_Face(impl_->face);
  FT_Done_FreeType(impl_->lib);
  delete impl_;
}

bool FontFace::Covers(int first, int last) const {
  for (int c = first; c <= last; ++c)
    if (FT_Get_Char_Index(impl_->face, static_cast<FT_ULong>(c)) == 0) return false;
  return true;
}

Mask FontFace::Ink(const std::string& text, float pixelSize, int pad, float tracking) const {
  FT_Face face = impl_->face;
  // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel: 42 pixels become 2688.
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64.0f)), 72, 72);
  const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  const int height = ascent - static_cast<int>(face->size->metrics.descender >> 6) + 2;

  // First pass measures the advance so the canvas fits; second pass draws.
  float width = 0.0f;
  for (int pass = 0; pass < 2; ++pass) {
    // The spare width leaves room for ink that reaches past the pen positions; the crop removes
    // what is unused.
    const int canvasWidth = static_cast<int>(std::ceil(width + 2.0f * pixelSize));
    Mask canvas(pass == 0 ? 1 : canvasWidth, pass == 0 ? 1 : height);
    float pen = pixelSize * 0.5f;
    FT_UInt prev = 0;
    for (unsigned char ch : text) {
      FT_UInt glyph = FT_Get_Char_Index(face, ch);
      if (prev && glyph && FT_HAS_KERNING(face)) {
        FT_Vector k;
        FT_Get_Kerning(face, prev, glyph, FT_KERNING_DEFAULT, &k);
        pen += k.x / 64.0f;
      }
      if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING) != 0) continue;
      // The fraction of the pen moves the outline and the whole part goes into ox: at pen 10.25
      // the shift is 16/64 and the column base 10.
      FT_Outline_Translate(&face->glyph->outline, static_cast<FT_Pos>(std::lround((pen - std::floor(pen)) * 64.0f)), 0);
      if (pass == 1 && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        const int ox = static_cast<int>(std::floor(pen)) + face->glyph->bitmap_left;
        const int oy = ascent + 1 - face->glyph->bitmap_top;
        for (unsigned r = 0; r < bm.rows; ++r)
          for (unsigned c = 0; c < bm.width; ++c) {
            int x = ox + static_cast<int>(c), y = oy + static_cast<int>(r);
            if (x < 0 || y < 0 || x >= canvas.Width() || y >= canvas.Height()) continue;
            float v = bm.buffer[r * static_cast<unsigned>(bm.pitch) + c] / 255.0f;
            // The maximum, not the sum, keeps coverage within 1 where neighbouring glyphs overlap.
            canvas.Ref(x, y) = std::max(canvas.Ref(x, y), v);
          }
      }
      pen += face->glyph->advance.x / 64.0f + tracking;
      prev = glyph;
    }
    if (pass == 0) {
      width = pen;
      continue;
    }
    // Crop to the ink.
    int x0 = canvas.Width(), y0 = canvas.Height(), x1 = -1, y1 = -1;
    for (int y = 0; y < canvas.Height(); ++y)
      for (int x = 0; x < canvas.Width(); ++x)
        if (canvas.At(x, y) > 0.0f) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    // No pixel was drawn, as for a text of spaces, so there is no box to crop to.
    if (x1 < 0) return Mask(2 * pad + 1, 2 * pad + 1);
    Mask out(x1 - x0 + 1 + 2 * pad, y1 - y0 + 1 + 2 * pad);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) out.Ref(x - x0 + pad, y - y0 + pad) = canvas.At(x, y);
    return out;
  }
  return Mask();
}

}  // namespace assetgen
