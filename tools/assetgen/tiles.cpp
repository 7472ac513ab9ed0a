// bg.png: the floor tiles. Frames 0 to 5 are the values 1 to 6 (worn red to fresh blue, each
// showing its number), frame 6 the exit once it has been left, frame 7 the untouched exit.
#include <cmath>
#include <string>
#include <vector>

#include "assets.h"
#include "noise.h"
#include "shapes.h"
#include "slab.h"

namespace assetgen {

namespace {

constexpr int kCell = 64;

// A round portal sunk into the slab: a dark well with spiral arms of light and a glowing rim.
void PaintPortal(Image& img, Color glow, Color core, float strength, bool sparkles) {
  const Vec c{kCell * 0.5f, kCell * 0.5f};
  const float rim = 19.0f;
  Mask ring = Rasterize(kCell, kCell, [&](Vec p) { return SdRing(p, c, rim, 1.6f); });
  Mask well = Rasterize(kCell, kCell, [&](Vec p) { return SdCircle(p, c, rim); });
  img.Fill(Blurred(ring, 5.0f), {glow.r, glow.g, glow.b, 0.9f * strength});
  img.FillShaded(well, [&](int x, int y) {
    Vec d = Vec{x + 0.5f, y + 0.5f} - c;
    float r = Len(d) / rim;
    float a = std::atan2(d.y, d.x);
    float arms = std::pow(0.5f + 0.5f * std::cos(3.0f * a + r * 7.0f), 5.0f) * std::sin(r * 3.14159265f);
    float centre = std::exp(-r * r * 9.0f);
    Color deep = Hex(0x140E28);
    Color col = Mix(deep, glow, std::clamp(arms * 0.8f * strength + r * r * 0.35f, 0.0f, 1.0f));
    return Mix(col, core, std::clamp(centre * strength, 0.0f, 1.0f));
  });
  img.Fill(ring, Mix(glow, Hex(0xFFFFFF), 0.35f * strength));
  if (!sparkles) return;
  const Vec spots[4] = {{12, 13}, {51, 17}, {49, 50}, {14, 48}};
  for (int n = 0; n < 4; ++n) {
    float s = n % 2 == 0 ? 4.5f : 3.5f;
    Mask star = Rasterize(kCell, kCell, [&](Vec p) {
      Vec q = p - spots[n];
      float arm = std::min(SdBox(q, {0, 0}, {s, 0.55f}), SdBox(q, {0, 0}, {0.55f, s}));
      return std::min(arm, SdCircle(q, {0, 0}, 1.2f));
    });
    img.Fill(Blurred(star, 1.5f), {glow.r, glow.g, glow.b, 0.8f});
    img.Fill(star, Hex(0xFFFBE8));
  }
}

Image PaintExit(bool fresh) {
  SlabStyle style;
  style.size = kCell;
  style.base = fresh ? Hex(0x57507A) : Hex(0x4A4760);
  style.wear = fresh ? 0.0f : 0.25f;
  style.seed = fresh ? 808u : 707u;
  Image img = PaintSlab(style, nullptr, {});
  if (fresh) PaintPortal(img, Hex(0xFFC93C), Hex(0xFFFDF0), 1.0f, true);
  else PaintPortal(img, Hex(0x4FC8E0), Hex(0xD8FBFF), 0.7f, false);
  return img;
}

}  // namespace

void MakeTiles(const std::string& gameDir, const FontFace& digits) {
  std::vector<Image> frames;
  for (int value = 1; value <= 6; ++value) {
    SlabStyle style;
    style.size = kCell;
    style.base = TileColor(value);
    style.wear = (6 - value) / 5.0f;
    style.seed = 100u + static_cast<uint32_t>(value);
    Mask digit = digits.Ink(std::to_string(value), 42.0f, 0);
    frames.push_back(PaintSlab(style, &digit, Hex(0xFFF6E4)));
  }
  frames.push_back(PaintExit(false));
  frames.push_back(PaintExit(true));
  SavePng(Strip(frames, 8), gameDir + "/bg.png");
}

}  // namespace assetgen
