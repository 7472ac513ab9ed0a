// Building images: cutting animation strips into frames, the mask colour, and the texture
// layout with repeated edges that keeps filtered frames from bleeding into each other.
#include "platform/graphics_tables.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Textures wider than this start a new row of frames.
constexpr int kMaxTextureWidth = 4096;
// Frame sizes and counts beyond these are refused as nonsense.
constexpr int kMaxSide = 16384;
constexpr int kMaxFrames = 4096;
// This is 67,108,864 texels, or 256 MiB at four bytes each.
constexpr int64_t kMaxTexturePixels = int64_t{1} << 26;

// Alpha is the fourth byte of each RGBA pixel, hence the start at 3 and the step of 4.
bool AllOpaque(const Pixmap& p) {
  for (size_t i = 3; i < p.rgba.size(); i += 4) {
    if (p.rgba[i] != 255) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Graphics::Image> Graphics::Image::Blank(int width, int height, int frames,
                                                        int flags) {
  if (width <= 0 || height <= 0 || frames <= 0 || width > kMaxSide || height > kMaxSide ||
      frames > kMaxFrames) {
    return nullptr;
  }
  auto img = std::make_unique<Image>();
  img->width = width;
  img->height = height;
  img->frames = frames;
  img->flags = flags;
  // Each frame takes its width plus two border texels. At width 64 that is 66, so 4096 / 66 gives
  // 62 columns, and 100 frames need 2 rows. The lower bound still grants one column to a frame too
  // wide for the limit; the upper bound avoids empty columns.
  img->columns = std::clamp(kMaxTextureWidth / (width + 2), 1, frames);
  int rows = (frames + img->columns - 1) / img->columns;
  // The first factor is 64-bit, so the whole product is computed without int overflow, and before
  // any memory is taken.
  if (int64_t{img->columns} * (width + 2) * rows * (height + 2) > kMaxTexturePixels) return nullptr;
  Pixmap& tex = img->texture.pixels;
  tex.width = img->columns * (width + 2);
  tex.height = rows * (height + 2);
  tex.rgba.assign(static_cast<size_t>(tex.width) * tex.height * 4, 0);
  img->texture.filtered = (flags & kFiltered) != 0;
  return img;
}

std::unique_ptr<Graphics::Image> Graphics::Image::CutFrames(const Pixmap& source, int cell_w,
                                                            int cell_h, int first, int count,
                                                            int flags) {
  if (source.Empty() || cell_w <= 0 || cell_h <= 0 || first < 0 || count <= 0) return nullptr;
  int per_row = source.width / cell_w;
  // Only whole cells count: a 100 x 64 sheet cut into 32 x 32 cells has 3 per row and 6 in all,
  // leaving 4 columns of pixels unused.
  int cells = per_row * (source.height / cell_h);
  // Widening first keeps the sum with count from overflowing; refusing a zero per_row also
  // protects the divisions below.
  if (per_row == 0 || static_cast<int64_t>(first) + count > cells) return nullptr;
  auto img = Blank(cell_w, cell_h, count, flags);
  if (!img) return nullptr;
  // Decided once for the whole sheet, so a single translucent pixel in any cell turns keying off
  // for all frames alike.
  bool key_black = img->KeysBlack(source);
  for (int f = 0; f < count; ++f) {
    int cell = first + f;
    img->PutFrame(f, source, (cell % per_row) * cell_w, (cell / per_row) * cell_h, key_black);
  }
  return img;
}

bool Graphics::Image::KeysBlack(const Pixmap& source) const {
  return (flags & kMasked) != 0 && AllOpaque(source);
}

void Graphics::Image::PutFrame(int frame, const Pixmap& source, int sx, int sy, bool key_black) {
  if (frame < 0 || frame >= frames) return;
  Pixmap& tex = texture.pixels;
  const int ox = FrameX(frame), oy = FrameY(frame);
  for (int y = 0; y < height; ++y) {
    uint8_t* out = tex.Pixel(ox, oy + y);
    for (int x = 0; x < width; ++x, out += 4) {
      int px = sx + x, py = sy + y;
      if (px < 0 || py < 0 || px >= source.width || py >= source.height) {
        std::memset(out, 0, 4);
        continue;
      }
      std::memcpy(out, source.Pixel(px, py), 4);
      if (key_black && out[0] == 0 && out[1] == 0 && out[2] == 0) out[3] = 0;
    }
  }
  // Repeat the edge rows, then the edge columns (corners included) into the border.
  const size_t row_bytes = static_cast<size_t>(width) * 4;
  std::memcpy(tex.Pixel(ox, oy - 1), tex.Pixel(ox, oy), row_bytes);
  std::memcpy(tex.Pixel(ox, oy + height), tex.Pixel(ox, oy + height - 1), row_bytes);
  for (int y = oy - 1; y <= oy + height; ++y) {
    std::memcpy(tex.Pixel(ox - 1, y), tex.Pixel(ox, y), 4);
    std::memcpy(tex.Pixel(ox + width, y), tex.Pixel(ox + width - 1, y), 4);
  }
  texture.Changed();
}

}  // namespace platform
