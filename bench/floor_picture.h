// The picture the bare loops fill the window with: one of the window's size, opaque, its
// colours varying from pixel to pixel so nothing can be shortcut as a flat fill.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/image.h"

inline platform::Pixmap FloorPicture(int width, int height) {
  platform::Pixmap px;
  px.width = width;
  px.height = height;
  px.rgba.resize(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < px.rgba.size(); ++i) {
    px.rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i / 4 % 251);
  }
  return px;
}
