// Height-field lighting: central-difference normals against one fixed top-left light.
#include "relief.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// Light from the top left and a little in front, as the whole game is lit.
constexpr float kLx = -0.48f, kLy = -0.62f, kLz = 0.62f;

void Normal(const Relief& r, int x, int y, float depth, float n[3]) {
  float dx = (r.At(x + 1, y) - r.At(x - 1, y)) * 0.5f * depth;
  float dy = (r.At(x, y + 1) - r.At(x, y - 1)) * 0.5f * depth;
  float len = std::sqrt(dx * dx + dy * dy + 1.0f);
  n[0] = -dx / len, n[1] = -dy / len, n[2] = 1.0f / len;
}

}  // namespace

Relief::Relief(int width, int height) : w_(width), h_(height), v_(static_cast<size_t>(width) * height, 0.0f) {}

float Relief::At(int x, int y) const {
  x = std::clamp(x, 0, w_ - 1);
  y = std::clamp(y, 0, h_ - 1);
  return v_[static_cast<size_t>(y) * w_ + x];
}

float Relief::Light(int x, int y, float depth) const {
  float n[3];
  Normal(*this, x, y, depth, n);
  const float len = std::sqrt(kLx * kLx + kLy * kLy + kLz * kLz);
  float d = (n[0] * kLx + n[1] * kLy + n[2] * kLz) / len;
  return std::max(0.15f, d / (kLz / len));
}

float Relief::Gloss(int x, int y, float depth, float sharpness) const {
  float n[3];
  Normal(*this, x, y, depth, n);
  // Half vector between the light and a viewer straight above.
  float hx = kLx, hy = kLy, hz = kLz + 1.0f;
  float len = std::sqrt(hx * hx + hy * hy + hz * hz);
  float d = std::max(0.0f, (n[0] * hx + n[1] * hy + n[2] * hz) / len);
  return std::pow(d, sharpness);
}

float BevelHeight(float insideDistance, float width) {
  float t = std::clamp(insideDistance / width, 0.0f, 1.0f);
  return std::sqrt(1.0f - (1.0f - t) * (1.0f - t));  // quarter-round edge
}

}  // namespace assetgen
