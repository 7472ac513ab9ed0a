// Float RGBA images and coverage masks: the drawing surface every asset painter works on.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

// Straight (not premultiplied) colour, each channel 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
};

Color Mix(Color x, Color y, float t);
Color Scaled(Color c, float k);  // multiplies r, g, b by k, keeps alpha
Color Hex(unsigned rgb, float alpha = 1.0f);

// A coverage layer, 0..1 per pixel; reads outside the bounds give 0.
class Mask {
 public:
  Mask() = default;
  Mask(int width, int height);
  int Width() const { return w_; }
  int Height() const { return h_; }
  float At(int x, int y) const;
  float& Ref(int x, int y) { return v_[static_cast<size_t>(y) * w_ + x]; }
  float Sample(float x, float y) const;  // bilinear, pixel centres at +0.5

  void Union(const Mask& o, int dx = 0, int dy = 0);
  void Subtract(const Mask& o, int dx = 0, int dy = 0);
  void Multiply(const Mask& o, int dx = 0, int dy = 0);
  void Scale(float k);

 private:
  int w_ = 0, h_ = 0;
  std::vector<float> v_;
};

// Blurred copy (three box passes, close to a Gaussian of the given radius).
Mask Blurred(const Mask& m, float radius);
// Grown copy: each pixel takes the highest coverage within `radius`.
Mask Dilated(const Mask& m, float radius);

// Premultiplied RGBA raster.
class Image {
 public:
  Image() = default;
  Image(int width, int height);
  int Width() const { return w_; }
  int Height() const { return h_; }

  Color Get(int x, int y) const;           // straight colour
  void Put(int x, int y, Color c, float cover);  // source-over blend
  void Tint(int x, int y, Color c, float t);     // moves the colour toward c, keeps the alpha
  void Fill(const Mask& m, Color c, int dx = 0, int dy = 0);
  template <class Shader>
  void FillShaded(const Mask& m, Shader shade, int dx = 0, int dy = 0) {
    for (int y = 0; y < m.Height(); ++y)
      for (int x = 0; x < m.Width(); ++x) {
        float c = m.At(x, y);
        if (c > 0.0f) Put(x + dx, y + dy, shade(x, y), c);
      }
  }
  void Draw(const Image& src, int dx, int dy, float opacity = 1.0f);
  // Draws `src` rotated by `degrees` and scaled about its centre, centred on (cx, cy).
  void DrawTransformed(const Image& src, float cx, float cy, float degrees, float scale);
  Mask Alpha() const;
  Image Crop(int x, int y, int width, int height) const;

  const std::vector<float>& Raw() const { return px_; }

 private:
  float* P(int x, int y) { return &px_[(static_cast<size_t>(y) * w_ + x) * 4]; }
  const float* P(int x, int y) const { return &px_[(static_cast<size_t>(y) * w_ + x) * 4]; }
  void SampleBilinear(float x, float y, float out[4]) const;

  int w_ = 0, h_ = 0;
  std::vector<float> px_;
};

// Lays frames out row by row, `perRow` to a row, into one strip image.
Image Strip(const std::vector<Image>& frames, int perRow);

// Writes an 8-bit RGBA PNG with no time stamp, so equal images give equal files.
void SavePng(const Image& img, const std::string& path);

}  // namespace assetgen
