// The image and font records behind the graphics layer's integer handles.
#pragma once
#include <array>
#include <memory>

#include "platform/common/font.h"
#include "platform/graphics.h"

namespace platform {

// An image's frames share one texture, laid out in a grid with a one-texel border
// around each frame that repeats the frame's edge, so filtered drawing never samples a
// neighbouring frame and every frame of a strip batches with the others.
struct Graphics::Image {
  int width = 0, height = 0;  // one frame
  int frames = 0;
  int columns = 1;            // frames per row of the texture
  int flags = 0;
  Texture texture;

  int FrameX(int frame) const { return (frame % columns) * (width + 2) + 1; }
  int FrameY(int frame) const { return (frame / columns) * (height + 2) + 1; }

  // `count` cells of cell_w x cell_h cut row by row from `source`, starting at cell
  // `first`; nothing when the source is empty or holds too few cells.
  static std::unique_ptr<Image> CutFrames(const Pixmap& source, int cell_w, int cell_h,
                                          int first, int count, int flags);
  // Frames of transparent black, to be grabbed into.
  static std::unique_ptr<Image> Blank(int width, int height, int frames, int flags);
  // Copies the frame-sized area at (sx, sy) of `source` into `frame`; what lies outside
  // the source becomes transparent.
  void PutFrame(int frame, const Pixmap& source, int sx, int sy, bool key_black);
  // Masked images use pure black as their mask colour, but only when the source carries
  // no transparency of its own (every pixel opaque): images with alpha keep it as it is.
  bool KeysBlack(const Pixmap& source) const;
};

struct Graphics::Font {
  // The glyph atlas. Its pixels are made from `coverage` when text is first drawn with the
  // font, so a font never drawn holds a quarter of an RGBA atlas.
  Texture texture;
  Pixmap coverage;  // the atlas's alpha, one byte a pixel (rgba holds width x height bytes)
  std::array<Glyph, 256> glyphs;
  int line_height = 0;
};

}  // namespace platform
