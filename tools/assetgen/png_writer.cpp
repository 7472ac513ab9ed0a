// PNG output through libpng: 8-bit RGBA, no time chunk, fixed settings, so a run is byte-reproducible.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "image.h"

namespace assetgen {

namespace {

unsigned char ToByte(float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Straight-alpha bytes. Fully transparent pixels take the mean colour of their visible
// neighbours, so the game's smoothed (filtered) scaling shows no dark fringe at edges.
std::vector<unsigned char> ToBytes(const Image& img) {
  const int w = img.Width(), h = img.Height();
  std::vector<unsigned char> out(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color c = img.Get(x, y);
      unsigned char* p = &out[(static_cast<size_t>(y) * w + x) * 4];
      p[3] = ToByte(c.a);
      if (p[3] == 0) {
        float r = 0, g = 0, b = 0, n = 0;
        for (int j = -1; j <= 1; ++j)
          for (int i = -1; i <= 1; ++i) {
            Color o = img.Get(x + i, y + j);
            if (o.a * 255.0f < 0.5f) continue;
            r += o.r, g += o.g, b += o.b, n += 1;
          }
        if (n > 0) c = {r / n, g / n, b / n, 0};
        else c = {0, 0, 0, 0};
      }
      p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b);
    }
  return out;
}

}  // namespace

void SavePng(const Image& img, const std::string& path) {
  std::vector<unsigned char> bytes = ToBytes(img);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    throw std::runtime_error("libpng failed on " + path);
  }
  png_init_io(png, f);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, img.Width(), img.Height(), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < img.Height(); ++y)
    png_write_row(png, &bytes[static_cast<size_t>(y) * img.Width() * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(f) != 0) throw std::runtime_error("cannot finish " + path);
}

}  // namespace assetgen
