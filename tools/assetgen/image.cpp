// Float RGBA images and coverage masks: compositing, resampling, blur and growth.
#include "image.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

Color Mix(Color x, Color y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Color Hex(unsigned rgb, float alpha) {
  // Each channel is one byte of the number scaled to 0..1, so 0x0C0C14 gives r and g 12/255 =
  // 0.047 and b 20/255 = 0.078.
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}

// ---- Mask -------------------------------------------------------------

Mask::Mask(int width, int height) : w_(width), h_(height), v_(static_cast<size_t>(width) * height, 0.0f) {}

float Mask::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0.0f;
  return v_[static_cast<size_t>(y) * w_ + x];
}

float Mask::Sample(float x, float y) const {
  // Moves pixel centres onto whole numbers: Sample(2.5, y) becomes x = 2 with fx = 0 and reads
  // column 2 alone.
  x -= 0.5f;
  y -= 0.5f;
  // Floor, not a plain cast, because x can be negative here: 0.2 becomes -0.3, giving x0 = -1 and
  // fx = 0.7. A cast would give x0 = 0 and a negative weight.
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  float a = At(x0, y0) + (At(x0 + 1, y0) - At(x0, y0)) * fx;
  float b = At(x0, y0 + 1) + (At(x0 + 1, y0 + 1) - At(x0, y0 + 1)) * fx;
  return a + (b - a) * fy;
}

// The pixelwise maximum, not a sum, so overlapping soft edges stay within 0..1. The top-left of
// `o` lands on (dx, dy), and pixels it does not reach keep their value.
void Mask::Union(const Mask& o, int dx, int dy) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) Ref(x, y) = std::max(Ref(x, y), o.At(x - dx, y - dy));
}

// Where `o` does not reach, At gives 0 and the factor is 1, so the pixel is kept.
void Mask::Subtract(const Mask& o, int dx, int dy) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) Ref(x, y) *= 1.0f - o.At(x - dx, y - dy);
}

// Unlike Subtract, this clears every pixel that `o` does not reach, since At gives 0 there.
void Mask::Multiply(const Mask& o, int dx, int dy) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) Ref(x, y) *= o.At(x - dx, y - dy);
}

void Mask::Scale(float k) {
  for (float& v : v_) v = std::clamp(v * k, 0.0f, 1.0f);
}

namespace {

// One box-blur pass along x (horizontal) or y, reading zero outside.
Mask BoxPass(const Mask& m, int r, bool horizontal) {
  Mask out(m.Width(), m.Height());
  // The divisor stays the full window width at the borders too, so coverage fades toward the edge
  // of the mask.
  const float norm = 1.0f / (2 * r + 1);
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) {
      float s = 0.0f;
      for (int k = -r; k <= r; ++k) s += horizontal ? m.At(x + k, y) : m.At(x, y + k);
      out.Ref(x, y) = s * norm;
    }
  return out;
}

}  // namespace

Mask Blurred(const Mask& m, float radius) {
  // Box half-width, at least 1, so even a radius of 0 blurs a little. A radius of 2.5 gives 1.45,
  // rounded to 1: a 3-pixel box that spreads 3 pixels each way over the three passes.
  int r = std::max(1, static_cast<int>(std::lround(radius * 0.58f)));
  Mask out = m;
  for (int pass = 0; pass < 3; ++pass) out = BoxPass(BoxPass(out, r, true), r, false);
  return out;
}

Mask Dilated(const Mask& m, float radius) {
  // Same size as the input, so growth beyond the border is cut off; callers pad the mask first if
  // they need the rim.
  Mask out(m.Width(), m.Height());
  int r = static_cast<int>(std::ceil(radius));
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) {
      float best = 0.0f;
      for (int j = -r; j <= r; ++j)
        for (int i = -r; i <= r; ++i) {
          float d = std::sqrt(static_cast<float>(i * i + j * j));
          // For radius 1 the weight is 1 at the centre, 0.5 one pixel away and about 0.09 on the
          // diagonal.
          float w = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);  // soft rim keeps the edge smooth
          best = std::max(best, m.At(x + i, y + j) * w);
        }
      out.Ref(x, y) = best;
    }
  return out;
}

// ---- Image ------------------------------------------------------------

Image::Image(int width, int height) : w_(width), h_(height), px_(static_cast<size_t>(width) * height * 4, 0.0f) {}

Color Image::Get(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return {0, 0, 0, 0};
  const float* p = P(x, y);
  // Also guards the division below, which undoes the premultiplication.
  if (p[3] <= 0.0f) return {0, 0, 0, 0};
  return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

void Image::Put(int x, int y, Color c, float cover) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  // `c` is straight and the stored pixel premultiplied, so only `c` is multiplied by a. White at
  // half cover on an empty pixel stores 0.5 in all four channels, and Get returns white with alpha
  // 0.5.
  float a = std::clamp(c.a * cover, 0.0f, 1.0f);
  float* p = P(x, y);
  p[0] = std::clamp(c.r, 0.0f, 1.0f) * a + p[0] * (1 - a);
  p[1] = std::clamp(c.g, 0.0f, 1.0f) * a + p[1] * (1 - a);
  p[2] = std::clamp(c.b, 0.0f, 1.0f) * a + p[2] * (1 - a);
  p[3] = a + p[3] * (1 - a);
}

void Image::Tint(int x, int y, Color c, float t) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  float* p = P(x, y);
  t = std::clamp(t, 0.0f, 1.0f);
  // The target is premultiplied by the pixel's own alpha, so a transparent pixel stays empty. The
  // alpha of `c` plays no part.
  p[0] += (c.r * p[3] - p[0]) * t;
  p[1] += (c.g * p[3] - p[1]) * t;
  p[2] += (c.b * p[3] - p[2]) * t;
}

void Image::Fill(const Mask& m, Color c, int dx, int dy) {
  FillShaded(m, [&](int, int) { return c; }, dx, dy);
}

void Image::Draw(const Image& src, int dx, int dy, float opacity) {
  for (int y = 0; y < src.h_; ++y)
    for (int x = 0; x < src.w_; ++x) {
      Color c = src.Get(x, y);
      if (c.a > 0.0f) Put(x + dx, y + dy, c, opacity);
    }
}

// Blends the premultiplied values, so empty neighbours lower the alpha without darkening the
// colour. Neighbours outside count as transparent.
void Image::SampleBilinear(float x, float y, float out[4]) const {
  x -= 0.5f;
  y -= 0.5f;
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  for (int k = 0; k < 4; ++k) out[k] = 0.0f;
  const int xs[2] = {x0, x0 + 1}, ys[2] = {y0, y0 + 1};
  const float wx[2] = {1 - fx, fx}, wy[2] = {1 - fy, fy};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      if (xs[i] < 0 || ys[j] < 0 || xs[i] >= w_ || ys[j] >= h_) continue;
      const float* p = P(xs[i], ys[j]);
      for (int k = 0; k < 4; ++k) out[k] += p[k] * wx[i] * wy[j];
    }
}

void Image::DrawTransformed(const Image& src, float cx, float cy, float degrees, float scale) {
  const float rad = degrees * 3.14159265f / 180.0f;
  const float c = std::cos(rad), s = std::sin(rad);
  // Half the scaled diagonal reaches the corners at any angle, so the box below holds the whole
  // rotated image.
  const float half = 0.5f * std::hypot(static_cast<float>(src.w_), static_cast<float>(src.h_)) * scale;
  const int x0 = std::max(0, static_cast<int>(cx - half) - 1), x1 = std::min(w_ - 1, static_cast<int>(cx + half) + 1);
  const int y0 = std::max(0, static_cast<int>(cy - half) - 1), y1 = std::min(h_ - 1, static_cast<int>(cy + half) + 1);
  // Supersample 3x3 per target pixel so the rotated edges stay smooth.
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          float tx = x + (i + 0.5f) / 3.0f - cx, ty = y + (j + 0.5f) / 3.0f - cy;
          // Maps the target point back into the source by the inverse rotation and scale, so no
          // target pixel is missed; `scale` must not be 0. With y pointing down, positive degrees
          // turn clockwise.
          float sx = (c * tx + s * ty) / scale + src.w_ * 0.5f;
          float sy = (-s * tx + c * ty) / scale + src.h_ * 0.5f;
          float v[4];
          src.SampleBilinear(sx, sy, v);
          for (int k = 0; k < 4; ++k) acc[k] += v[k] / 9.0f;
        }
      if (acc[3] <= 0.0f) continue;
      float* p = P(x, y);
      // acc is already premultiplied, so it is added as it is; Put would expect a straight colour.
      for (int k = 0; k < 4; ++k) p[k] = acc[k] + p[k] * (1 - acc[3]);
    }
}

Mask Image::Alpha() const {
  Mask m(w_, h_);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) m.Ref(x, y) = P(x, y)[3];
  return m;
}

Image Image::Crop(int x, int y, int width, int height) const {
  Image out(width, height);
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      // Parts of the crop beyond the image stay transparent, and the result keeps the requested
      // size.
      if (x + i < 0 || y + j < 0 || x + i >= w_ || y + j >= h_) continue;
      const float* s = P(x + i, y + j);
      float* d = out.P(i, j);
      for (int k = 0; k < 4; ++k) d[k] = s[k];
    }
  return out;
}

Image Strip(const std::vector<Image>& frames, int perRow) {
  if (frames.empty()) return {};
  // The first frame sets the cell size for all; a larger one would spill into its neighbours.
  const int fw = frames[0].Width(), fh = frames[0].Height();
  // Rounds up: 17 frames at 16 to a row need 2 rows.
  const int rows = (static_cast<int>(frames.size()) + perRow - 1) / perRow;
  Image out(fw * perRow, fh * rows);
  for (size_t n = 0; n < frames.size(); ++n)
    out.Draw(frames[n], static_cast<int>(n % perRow) * fw, static_cast<int>(n / perRow) * fh);
  return out;
}

}  // namespace assetgen
