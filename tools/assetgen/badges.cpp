// badges.png: 16 achievement medals of 64 x 64, 4 to a row in 4 rows (256 x 256). Each is a
// bevelled metal rim around an enamel field carrying one of the icon symbols, drawn large.
#include <cmath>
#include <vector>

#include "assets.h"
#include "icon_symbols.h"
#include "relief.h"

namespace assetgen {

namespace {

constexpr int kBadge = 64;
constexpr float kOuter = 29.5f, kInner = 23.5f;

struct BadgeLook {
  int symbol;      // frame of the icon strip
  unsigned field;  // enamel colour
  unsigned metal;  // rim colour
};

// Bronze for the first row, silver for the middle rows, gold for the last.
const BadgeLook kBadges[16] = {
    {55, 0x4A86CF, 0xC9844E}, {53, 0x3AAE9E, 0xC9844E}, {4, 0x7DBA4E, 0xC9844E}, {1, 0xDDBA3E, 0xC9844E},
    {54, 0xE4863A, 0xC8CCD8}, {48, 0xC8483C, 0xC8CCD8}, {44, 0x8B5FD6, 0xC8CCD8}, {2, 0xD65F9E, 0xC8CCD8},
    {59, 0x4A86CF, 0xC8CCD8}, {60, 0x3AAE9E, 0xC8CCD8}, {47, 0x7DBA4E, 0xC8CCD8}, {62, 0xDDBA3E, 0xC8CCD8},
    {17, 0xE4863A, 0xF2C24A}, {39, 0xC8483C, 0xF2C24A}, {42, 0x8B5FD6, 0xF2C24A}, {43, 0xD65F9E, 0xF2C24A},
};

Image PaintBadge(const BadgeLook& look, const IconSymbol& symbol) {
  const Vec c{kBadge * 0.5f, kBadge * 0.5f};
  Relief relief(kBadge, kBadge);
  Mask disc(kBadge, kBadge);
  for (int y = 0; y < kBadge; ++y)
    for (int x = 0; x < kBadge; ++x) {
      float r = Len(Vec{x + 0.5f, y + 0.5f} - c);
      disc.Ref(x, y) = std::clamp(kOuter + 0.5f - r, 0.0f, 1.0f);
      float rim = std::min(BevelHeight(kOuter - r, 2.5f), BevelHeight(r - kInner, 2.0f));
      // Beads around the rim, like the edge of a coin.
      float angle = std::atan2(y + 0.5f - c.y, x + 0.5f - c.x);
      float bead = std::max(0.0f, std::cos(angle * 24.0f)) * std::max(0.0f, 1.0f - std::fabs(r - 26.5f) / 1.2f);
      relief.Ref(x, y) = r > kInner ? rim + 0.2f * bead : -0.2f;
    }
  const Color metal = Hex(look.metal), field = Hex(look.field);
  Image img(kBadge, kBadge);
  img.FillShaded(disc, [&](int x, int y) {
    Vec d = Vec{x + 0.5f, y + 0.5f} - c;
    if (Len(d) > kInner) {
      Color m = Scaled(metal, relief.Light(x, y, 5.0f) * 0.95f);
      return Mix(m, Hex(0xFFFFF4), relief.Gloss(x, y, 5.0f, 18.0f) * 0.7f);
    }
    float t = std::clamp((d.x * 0.5f + d.y * 0.85f) / kInner, -1.0f, 1.0f);
    return Mix(Scaled(field, 1.25f), Scaled(field, 0.6f), (t + 1.0f) * 0.5f);
  });
  // An inner shadow where the rim overhangs the enamel.
  Mask lip = Rasterize(kBadge, kBadge, [&](Vec p) { return SdRing(p, c + Vec{1.0f, 1.5f}, kInner, 1.2f); });
  lip.Multiply(Rasterize(kBadge, kBadge, [&](Vec p) { return SdCircle(p, c, kInner); }));
  img.Fill(Blurred(lip, 1.5f), {0, 0, 0, 0.45f});

  // The symbol, drawn from its 16 x 16 design at 2.2 times the size.
  const float k = 2.2f;
  Mask mark = Rasterize(kBadge, kBadge, [&](Vec p) { return symbol.shape(Vec{8, 8} + (p - c) * (1.0f / k)) * k; });
  img.Fill(Blurred(mark, 2.0f), {0, 0, 0, 0.55f}, 1, 2);
  img.Fill(Dilated(mark, 1.2f), Scaled(field, 0.3f));
  img.FillShaded(mark, [&](int, int y) { return Mix(Hex(0xFFFDF2), Hex(0xE6DCC8), static_cast<float>(y) / kBadge); });
  return img;
}

}  // namespace

void MakeBadges(const std::string& gameDir) {
  const std::vector<IconSymbol> symbols = IconSymbols();
  std::vector<Image> frames;
  for (const BadgeLook& look : kBadges) frames.push_back(PaintBadge(look, symbols[look.symbol]));
  SavePng(Strip(frames, 4), gameDir + "/badges.png");
}

}  // namespace assetgen
