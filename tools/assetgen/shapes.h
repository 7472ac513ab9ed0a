// Signed distance shapes (negative inside, in pixels) and their rasterisation into masks.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "image.h"

namespace assetgen {

struct Vec {
  float x = 0, y = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, float k) { return {a.x * k, a.y * k}; }
inline float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
inline float Len(Vec a) { return std::sqrt(Dot(a, a)); }
inline Vec Rotated(Vec a, float degrees) {
  float r = degrees * 3.14159265f / 180.0f, c = std::cos(r), s = std::sin(r);
  return {a.x * c - a.y * s, a.x * s + a.y * c};
}

inline float SdCircle(Vec p, Vec c, float r) { return Len(p - c) - r; }

// Axis-aligned box with centre c, half size h and corner radius r.
inline float SdBox(Vec p, Vec c, Vec h, float r = 0.0f) {
  float qx = std::fabs(p.x - c.x) - h.x + r, qy = std::fabs(p.y - c.y) - h.y + r;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Capsule around the segment a-b with radius r.
inline float SdSegment(Vec p, Vec a, Vec b, float r) {
  Vec pa = p - a, ba = b - a;
  float t = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-6f), 0.0f, 1.0f);
  return Len(pa - ba * t) - r;
}

// Ellipse with centre c and radii (rx, ry); close to exact near the outline, which is what
// antialiasing needs.
inline float SdEllipse(Vec p, Vec c, float rx, float ry) {
  float x = (p.x - c.x) / rx, y = (p.y - c.y) / ry;
  float k = std::sqrt(x * x + y * y);
  float gx = x / rx, gy = y / ry;
  float g = std::sqrt(gx * gx + gy * gy);
  return g > 1e-6f ? k * (k - 1.0f) / g : -std::min(rx, ry);
}

// Closed polygon (any winding).
inline float SdPolygon(Vec p, const std::vector<Vec>& v) {
  float d = Dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vec e = v[j] - v[i], w = p - v[i];
    Vec b = w - e * std::clamp(Dot(w, e) / std::max(Dot(e, e), 1e-6f), 0.0f, 1.0f);
    d = std::min(d, Dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// Ring (annulus) of radius r and half thickness t.
inline float SdRing(Vec p, Vec c, float r, float t) { return std::fabs(Len(p - c) - r) - t; }

inline float Unite(float a, float b) { return std::min(a, b); }
inline float Cut(float a, float b) { return std::max(a, -b); }
inline float Meet(float a, float b) { return std::max(a, b); }

// Mask of a distance function sampled at pixel centres, antialiased over one pixel.
template <class Sdf>
Mask Rasterize(int w, int h, Sdf sdf) {
  Mask m(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.Ref(x, y) = std::clamp(0.5f - sdf(Vec{x + 0.5f, y + 0.5f}), 0.0f, 1.0f);
  return m;
}

}  // namespace assetgen
