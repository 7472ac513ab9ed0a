// Rasterises a TrueType font with FreeType: every Latin-1 glyph from 32 to 255 is drawn
// once at load time and packed into one atlas, so text costs one textured quad per glyph.
#include "platform/common/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr int kFirstGlyph = 32;
constexpr int kMaxSize = 1024;  // pixel sizes beyond this are refused
constexpr int kHintedUpTo = 40;  // pixel sizes from here on are drawn unhinted
constexpr int kPad = 1;         // transparent gap around each glyph, so filtering never bleeds

// One glyph's coverage before packing.
struct Coverage {
  int w = 0, h = 0;
  std::vector<uint8_t> alpha;
};

int CeilPixels(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }
int RoundPixels(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

Coverage CopyBitmap(const FT_Bitmap& bm) {
  Coverage c;
  c.w = static_cast<int>(bm.width);
  c.h = static_cast<int>(bm.rows);
  c.alpha.resize(static_cast<size_t>(c.w) * c.h);
  for (int y = 0; y < c.h; ++y) {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < c.w; ++x) {
      uint8_t a = bm.pixel_mode == FT_PIXEL_MODE_MONO
                      ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0)
                      : row[x];
      c.alpha[static_cast<size_t>(y) * c.w + x] = a;
    }
  }
  return c;
}

// Shelf packing in rows of a fixed width; returns the atlas height.
int Pack(std::array<Glyph, 256>& glyphs, int atlas_w) {
  int x = 0, y = 0, shelf = 0;
  for (int code = kFirstGlyph; code < 256; ++code) {
    Glyph& g = glyphs[code];
    if (g.w == 0) continue;
    if (x + g.w + 2 * kPad > atlas_w) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    g.x = x + kPad;
    g.y = y + kPad;
    x += g.w + 2 * kPad;
    shelf = std::max(shelf, g.h + 2 * kPad);
  }
  return y + shelf;
}

// Renders the glyphs of an open face into `font`; false when FreeType refuses the size.
bool Render(FT_Face face, int size, bool smooth, RasterFont& font) {
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) return false;
  const FT_Size_Metrics& m = face->size->metrics;
  int ascent = CeilPixels(m.ascender);
  font.line_height = std::max(1, CeilPixels(m.height));

  FT_Int32 load = FT_LOAD_RENDER | (smooth ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
  // Hinting sharpens small text only; skipping it for large sizes halves their load time.
  if (smooth && size >= kHintedUpTo) load |= FT_LOAD_NO_HINTING;
  std::array<Coverage, 256> coverage;
  int64_t area = 0;
  int widest = 1;
  for (int code = kFirstGlyph; code < 256; ++code) {
    // Latin-1 codes are the first 256 Unicode code points.
    FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    if (index == 0 || FT_Load_Glyph(face, index, load) != 0) continue;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP) continue;
    Glyph& g = font.glyphs[code];
    g.advance = RoundPixels(slot->advance.x);
    g.left = slot->bitmap_left;
    g.top = ascent - slot->bitmap_top;
    coverage[code] = CopyBitmap(slot->bitmap);
    g.w = coverage[code].w;
    g.h = coverage[code].h;
    if (g.w == 0 || g.h == 0) g.w = g.h = 0;
    area += static_cast<int64_t>(g.w + 2 * kPad) * (g.h + 2 * kPad);
    widest = std::max(widest, g.w + 2 * kPad);
  }

  int atlas_w = std::max(widest, static_cast<int>(std::ceil(std::sqrt(area * 1.2))));
  int atlas_h = std::max(1, Pack(font.glyphs, atlas_w));
  font.atlas.width = atlas_w;
  font.atlas.height = atlas_h;
  font.atlas.rgba.assign(static_cast<size_t>(atlas_w) * atlas_h * 4, 0);
  for (size_t i = 0; i < font.atlas.rgba.size(); i += 4) {
    font.atlas.rgba[i] = font.atlas.rgba[i + 1] = font.atlas.rgba[i + 2] = 255;
  }
  for (int code = kFirstGlyph; code < 256; ++code) {
    const Glyph& g = font.glyphs[code];
    for (int y = 0; y < g.h; ++y) {
      for (int x = 0; x < g.w; ++x) {
        font.atlas.Pixel(g.x + x, g.y + y)[3] = coverage[code].alpha[static_cast<size_t>(y) * g.w + x];
      }
    }
  }
  return true;
}

}  // namespace

std::optional<RasterFont> RasteriseFont(const std::vector<uint8_t>& ttf, int size, bool smooth) {
  if (ttf.empty() || size <= 0 || size > kMaxSize) return std::nullopt;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return std::nullopt;
  std::optional<RasterFont> result;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, ttf.data(), static_cast<FT_Long>(ttf.size()), 0, &face) == 0) {
    RasterFont font;
    if (FT_IS_SCALABLE(face) && Render(face, size, smooth, font)) result = std::move(font);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return result;
}

}  // namespace platform
