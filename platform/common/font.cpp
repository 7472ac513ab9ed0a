// Rasterises a TrueType font with FreeType: every Latin-1 glyph from 32 to 255 is drawn
// once at load time and packed into one atlas, so text costs one textured quad per glyph.
//
// A font file is outside input: its sizes are checked before anything is rendered, so a
// damaged font costs at most one atlas of fixed size, never memory in proportion to what
// the file claims.
#include "platform/common/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <new>

namespace platform {
namespace {

constexpr int kFirstGlyph = 32;
constexpr int kMaxSize = 1024;  // pixel sizes beyond this are refused
constexpr int kHintedUpTo = 40;  // pixel sizes from here on are drawn unhinted
constexpr int kPad = 1;         // transparent gap around each glyph, so filtering never bleeds
// The shipped faces stay within 1.1 em of a glyph's origin; a glyph reaching further than
// this many em is damage, not design, and is left out.
constexpr int kGlyphEms = 3;
// The atlas never grows past this side (64 MiB of RGBA); glyphs that would not fit are
// left out. The largest size the game loads needs about 2000 x 2000.
constexpr int kMaxAtlasSide = 4096;
constexpr int64_t kMaxAtlasPixels = int64_t{kMaxAtlasSide} * kMaxAtlasSide;

// One glyph's coverage before packing.
struct Coverage {
  int w = 0, h = 0;
  std::vector<uint8_t> alpha;
};

int CeilPixels(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }
int RoundPixels(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

// Copies a rendered glyph as 8-bit coverage. False for a layout we do not read (rendering
// an outline only ever gives 1-bit or 8-bit grey rows running downwards).
bool CopyBitmap(const FT_Bitmap& bm, Coverage& c) {
  const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
  if (!mono && !(bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.num_grays == 256)) return false;
  const int64_t row_bytes = mono ? (int64_t{bm.width} + 7) / 8 : int64_t{bm.width};
  if (bm.rows > 0 && (bm.buffer == nullptr || bm.pitch < row_bytes)) return false;
  c.w = static_cast<int>(bm.width);
  c.h = static_cast<int>(bm.rows);
  c.alpha.resize(static_cast<size_t>(c.w) * c.h);
  for (int y = 0; y < c.h; ++y) {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < c.w; ++x) {
      uint8_t a = mono ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
      c.alpha[static_cast<size_t>(y) * c.w + x] = a;
    }
  }
  return true;
}

// Shelf packing in rows of a fixed width, at most kMaxAtlasSide high: a glyph that would
// reach below that is left out. Returns the atlas height.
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
    if (y + g.h + 2 * kPad > kMaxAtlasSide) {
      g.w = g.h = 0;
      continue;
    }
    g.x = x + kPad;
    g.y = y + kPad;
    x += g.w + 2 * kPad;
    shelf = std::max(shelf, g.h + 2 * kPad);
  }
  return y + shelf;
}

// Renders the glyphs of an open face into `font`; false when FreeType refuses the size or
// no glyph can be drawn.
bool Render(FT_Face face, int size, bool smooth, RasterFont& font) {
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) return false;
  // Everything about a glyph is bounded by what `size` pixels can need.
  const int reach = kGlyphEms * size;
  const FT_Pos reach26 = FT_Pos{reach} * 64;
  const FT_Size_Metrics& m = face->size->metrics;
  const int ascent = std::clamp(CeilPixels(m.ascender), -reach, reach);
  font.line_height = std::clamp(CeilPixels(m.height), 1, reach);

  // Outlines only: embedded bitmaps may be 2- or 4-bit, and our sizes want outlines anyway.
  FT_Int32 load = FT_LOAD_NO_BITMAP | (smooth ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
  // Hinting sharpens small text only; skipping it for large sizes halves their load time.
  if (smooth && size >= kHintedUpTo) load |= FT_LOAD_NO_HINTING;
  const FT_Render_Mode mode = smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
  std::array<Coverage, 256> coverage;
  int64_t area = 0;
  int widest = 1;
  bool any = false;  // a glyph with pixels; spaces alone make no font
  for (int code = kFirstGlyph; code < 256; ++code) {
    // Latin-1 codes are the first 256 Unicode code points.
    FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    if (index == 0 || FT_Load_Glyph(face, index, load) != 0) continue;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) continue;
    // The box is checked before rendering, which is where the memory would go.
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    if (box.xMin < -reach26 || box.yMin < -reach26 || box.xMax > reach26 || box.yMax > reach26) {
      continue;
    }
    const int64_t box_area = ((box.xMax - box.xMin) / 64 + 2 + 2 * kPad) *
                             ((box.yMax - box.yMin) / 64 + 2 + 2 * kPad);
    if (area + box_area > kMaxAtlasPixels) continue;
    if (FT_Render_Glyph(slot, mode) != 0 || !CopyBitmap(slot->bitmap, coverage[code])) continue;
    Glyph& g = font.glyphs[code];
    g.advance = std::clamp(RoundPixels(slot->advance.x), -reach, reach);
    g.left = slot->bitmap_left;
    g.top = ascent - slot->bitmap_top;
    g.w = coverage[code].w;
    g.h = coverage[code].h;
    if (g.w == 0 || g.h == 0) g.w = g.h = 0;
    any |= g.w > 0;
    area += static_cast<int64_t>(g.w + 2 * kPad) * (g.h + 2 * kPad);
    widest = std::max(widest, g.w + 2 * kPad);
  }
  if (!any) return false;

  const int atlas_w = std::clamp(static_cast<int>(std::ceil(std::sqrt(area * 1.2))), widest,
                                 kMaxAtlasSide);
  const int atlas_h = std::max(1, Pack(font.glyphs, atlas_w));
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

// FreeType's library and one face, released on every way out.
struct FaceHolder {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FaceHolder() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

}  // namespace

std::optional<RasterFont> RasteriseFont(const std::vector<uint8_t>& ttf, int size, bool smooth) {
  if (ttf.empty() || size <= 0 || size > kMaxSize) return std::nullopt;
  try {
    FaceHolder ft;
    if (FT_Init_FreeType(&ft.library) != 0 ||
        FT_New_Memory_Face(ft.library, ttf.data(), static_cast<FT_Long>(ttf.size()), 0,
                           &ft.face) != 0 ||
        !FT_IS_SCALABLE(ft.face)) {
      return std::nullopt;
    }
    RasterFont font;
    if (!Render(ft.face, size, smooth, font)) return std::nullopt;
    return font;
  } catch (const std::bad_alloc&) {
    // The bounds above keep this to a machine that is short of memory already.
    return std::nullopt;
  }
}

}  // namespace platform
