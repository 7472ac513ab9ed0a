// Pixel buffers and the PNG codec (libpng).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// RGBA pixels, 8 bits per channel, row-major, top row first.
struct Pixmap {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  bool Empty() const { return width <= 0 || height <= 0; }
  uint8_t* Pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* Pixel(int x, int y) const {
    return &rgba[(static_cast<size_t>(y) * width + x) * 4];
  }
};

// Decodes a PNG file; an empty pixmap when the file is missing or damaged, or when its
// pixels would take more than 64 MiB as RGBA (4096 x 4096).
Pixmap LoadPng(const std::string& path);
Pixmap DecodePng(const uint8_t* data, size_t size);

// Encodes `pixels` as PNG at zlib compression 0 to 9; empty on failure.
std::vector<uint8_t> EncodePng(const Pixmap& pixels, int compression);

}  // namespace platform
