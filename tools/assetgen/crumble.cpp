// crumble.png: a worn tile of value 1 breaking up into a hole, 4 frames of 64 x 64. Frame 0
// is the tile split along its cracks; in frames 1 to 3 the pieces draw in, shrink and darken
// as they drop out of sight. The game plays it over the cell where a tile crumbled.
#include <cmath>
#include <string>
#include <vector>

#include "assets.h"
#include "noise.h"
#include "slab.h"

namespace assetgen {

namespace {

constexpr int kCell = 64;
constexpr int kShards = 7;
constexpr int kFrames = 4;

struct Shard {
  Image pixels;
  float cx = 0, cy = 0;  // centre of its pixels
};

// The slab cut into Voronoi pieces around fixed points, a thin crack left between them.
std::vector<Shard> Break(const Image& slab) {
  Rng rng(303);
  float px[kShards], py[kShards];
  for (int k = 0; k < kShards; ++k) {
    px[k] = rng.Range(10.0f, 54.0f);
    py[k] = rng.Range(10.0f, 54.0f);
  }
  std::vector<Shard> shards(kShards);
  std::vector<float> sum(kShards * 3, 0.0f);
  for (Shard& s : shards) s.pixels = Image(kCell, kCell);
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      int best = 0;
      float d1 = 1e9f, d2 = 1e9f;
      for (int k = 0; k < kShards; ++k) {
        const float d = std::hypot(x + 0.5f - px[k], y + 0.5f - py[k]);
        if (d < d1) {
          d2 = d1;
          d1 = d;
          best = k;
        } else if (d < d2) {
          d2 = d;
        }
      }
      const Color c = slab.Get(x, y);
      if (c.a <= 0.0f || d2 - d1 < 1.4f) continue;  // outside the slab, or on a crack
      shards[static_cast<size_t>(best)].pixels.Put(x, y, c, 1.0f);
      sum[best * 3] += static_cast<float>(x);
      sum[best * 3 + 1] += static_cast<float>(y);
      sum[best * 3 + 2] += 1.0f;
    }
  }
  for (int k = 0; k < kShards; ++k) {
    const float n = std::max(1.0f, sum[k * 3 + 2]);
    shards[static_cast<size_t>(k)].cx = sum[k * 3] / n + 0.5f;
    shards[static_cast<size_t>(k)].cy = sum[k * 3 + 1] / n + 0.5f;
  }
  return shards;
}

// A shard darkened toward the depth of the hole.
Image Darkened(const Image& src, float depth) {
  Image out(kCell, kCell);
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      const Color c = src.Get(x, y);
      if (c.a > 0.0f) out.Put(x, y, Mix({c.r, c.g, c.b, 1.0f}, Hex(0x0A0610), depth), c.a);
    }
  return out;
}

}  // namespace

void MakeCrumble(const std::string& gameDir, const FontFace& digits) {
  SlabStyle style;
  style.size = kCell;
  style.base = TileColor(1);
  style.wear = 1.0f;
  style.seed = 101u;  // the tile of value 1 in bg.png
  Mask digit = digits.Ink("1", 42.0f, 0);
  const std::vector<Shard> shards = Break(PaintSlab(style, &digit, Hex(0xFFF6E4)));
  // Per frame: size, how far each piece has moved toward the centre, depth, opacity.
  const float size[kFrames] = {1.0f, 0.8f, 0.58f, 0.34f}, inward[kFrames] = {0.0f, 0.18f, 0.4f, 0.62f};
  const float depth[kFrames] = {0.12f, 0.35f, 0.58f, 0.8f}, opacity[kFrames] = {1.0f, 0.95f, 0.8f, 0.55f};
  std::vector<Image> frames;
  for (int f = 0; f < kFrames; ++f) {
    Image frame(kCell, kCell);
    for (const Shard& s : shards) {
      const float half = kCell * 0.5f;
      const float tx = s.cx + (half - s.cx) * inward[f], ty = s.cy + (half - s.cy) * inward[f] + 3.0f * f;
      // DrawTransformed scales about the source's centre; place that so the shard's own
      // centre lands on (tx, ty).
      Image piece(kCell, kCell);
      piece.DrawTransformed(Darkened(s.pixels, depth[f]), tx - size[f] * (s.cx - half), ty - size[f] * (s.cy - half),
                            0.0f, size[f]);
      frame.Draw(piece, 0, 0, opacity[f]);
    }
    frames.push_back(frame);
  }
  SavePng(Strip(frames, kFrames), gameDir + "/crumble.png");
}

}  // namespace assetgen
