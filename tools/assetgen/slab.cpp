// Stone slab painter: bevelled, textured, chipped and cracked according to its wear.
#include "slab.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "noise.h"
#include "relief.h"
#include "shapes.h"

namespace assetgen {

namespace {

// A polyline with its own width. Branches are stored as separate cracks, so CrackCover needs no
// notion of a tree.
struct Crack {
  std::vector<Vec> points;
  float width = 0.5f;    // half width at the start, tapering toward the end
  bool through = false;  // cuts the slab apart (only on the most worn tiles)
};

// A crack wanders in steps from `start` roughly along `heading`; some steps sprout short branches.
void Grow(Rng& rng, Vec start, float heading, float length, float width, bool through, float branchChance,
          std::vector<Crack>& out) {
  Crack c;
  c.width = width;
  c.through = through;
  c.points.push_back(start);
  Vec p = start;
  const float step = 2.5f;
  for (float done = 0.0f; done < length; done += step) {
    // The turns add up, so the crack drifts away from its first heading instead of jittering
    // around it.
    heading += rng.Range(-22.0f, 22.0f);
    p = p + Rotated(Vec{step, 0.0f}, heading);
    c.points.push_back(p);
    // A branch gets a branch chance of 0, which ends the recursion after one level. The draw is
    // made even then, so the chance does not alter how many numbers a step without a branch
    // consumes.
    if (rng.Unit() < branchChance)
      Grow(rng, p, heading + (rng.Unit() < 0.5f ? -55.0f : 55.0f), length * 0.3f, width * 0.6f, false, 0.0f, out);
  }
  out.push_back(std::move(c));
}

std::vector<Crack> MakeCracks(Rng& rng, float size, float wear) {
  std::vector<Crack> cracks;
  // Wear 0.5 gives lround(2.5) = 3 cracks and wear 1 gives 5.
  const int count = wear < 0.1f ? 0 : static_cast<int>(std::lround(wear * 5.0f));
  const Vec centre{size * 0.5f, size * 0.5f};
  for (int n = 0; n < count; ++n) {
    // Start on a random side, a little outside the slab, heading for the middle.
    int side = rng.Int(0, 3);
    float along = rng.Range(0.2f, 0.8f) * size;
    Vec start = side == 0 ? Vec{along, 0.0f} : side == 1 ? Vec{size, along} : side == 2 ? Vec{along, size} : Vec{0.0f, along};
    Vec toCentre = centre - start;
    float heading = std::atan2(toCentre.y, toCentre.x) * 180.0f / 3.14159265f + rng.Range(-35.0f, 35.0f);
    // Only the first two cracks of a nearly crumbled slab cut through. They run 1.15 times the
    // frame edge, 73.6 pixels at size 64, so that despite wandering they can reach the far side.
    bool through = wear > 0.95f && n < 2;
    float length = through ? size * 1.15f : size * (0.22f + 0.4f * wear) * rng.Range(0.7f, 1.1f);
    Grow(rng, start, heading, length, 0.35f + 0.75f * wear, through, 0.12f * wear, cracks);
  }
  return cracks;
}

// Coverage of the crack lines at p: (ordinary crack, through cut).
std::pair<float, float> CrackCover(const std::vector<Crack>& cracks, Vec p) {
  float cover = 0.0f, cut = 0.0f;
  for (const Crack& c : cracks) {
    const size_t n = c.points.size();
    for (size_t i = 1; i < n; ++i) {
      // The taper ends above 0.4 of the starting width because i stays below n: with 11 points the
      // factor falls from about 0.95 to 0.45.
      float hw = c.width * (1.0f - 0.6f * static_cast<float>(i) / static_cast<float>(n));
      float d = SdSegment(p, c.points[i - 1], c.points[i], 0.0f);
      // The second factor fades lines thinner than a pixel: a half width of 0.3 peaks at 0.8 * 0.6
      // = 0.48. Taking the maximum keeps joints and crossings from darkening twice.
      cover = std::max(cover, std::clamp(hw + 0.5f - d, 0.0f, 1.0f) * std::min(1.0f, hw * 2.0f));
      if (c.through) cut = std::max(cut, std::clamp(hw * 0.9f - d, 0.0f, 1.0f));
    }
  }
  return {cover, cut};
}

struct Chip {
  Vec at;
  float radius;
};

std::vector<Chip> MakeChips(Rng& rng, float size, float margin, float wear) {
  std::vector<Chip> chips;
  if (wear <= 0.0f) return chips;
  // Wear 0.5 gives 1 + 4 = 5 chips. Unworn slabs returned above without drawing from rng.
  const int count = 1 + static_cast<int>(std::lround(wear * 8.0f));
  const float lo = margin, hi = size - margin;
  for (int n = 0; n < count; ++n) {
    int side = rng.Int(0, 3);
    // Edge chips are centred at least 4 pixels from the corners, so the slab must be more than 8
    // pixels wide inside its margins.
    float along = rng.Range(lo + 4.0f, hi - 4.0f);
    Vec at = side == 0 ? Vec{along, lo} : side == 1 ? Vec{hi, along} : side == 2 ? Vec{along, hi} : Vec{lo, along};
    chips.push_back({at, (1.5f + 4.0f * wear) * rng.Range(0.6f, 1.2f)});
  }
  if (wear > 0.95f) chips.push_back({Vec{hi, lo}, 8.0f});  // a broken-off corner
  return chips;
}

}  // namespace

Color TileColor(int value) {
  static const unsigned kColours[6] = {0xC8483C, 0xE4863A, 0xDDBA3E, 0x7DBA4E, 0x3AAE9E, 0x4A86CF};
  // Out-of-range values take the nearest end, so 0 gives the colour of 1 and the index stays
  // within the table.
  return Hex(kColours[std::clamp(value, 1, 6) - 1]);
}

Image PaintSlab(const SlabStyle& style, const Mask* label, Color labelColor) {
  const int n = style.size;
  const float size = static_cast<float>(n);
  const float margin = size / 32.0f;
  const float wear = style.wear;
  // Chips and cracks share this generator, so swapping the two calls below, or changing how many
  // numbers MakeChips draws, changes the cracks of an existing seed.
  Rng rng(style.seed * 7919u + 17u);
  const std::vector<Chip> chips = MakeChips(rng, size, margin, wear);
  const std::vector<Crack> cracks = MakeCracks(rng, size, wear);
  const uint32_t tex = style.seed * 31u;

  auto outline = [&](Vec p) {
    float d = SdBox(p, {size * 0.5f, size * 0.5f}, {size * 0.5f - margin, size * 0.5f - margin}, size / 11.0f);
    for (const Chip& c : chips) d = Cut(d, SdCircle(p, c.at, c.radius));
    // The noise makes the edge ragged by up to about 1.25 pixels either way at wear 1, and not at
    // all at wear 0.
    return d + (Fbm(p.x / 5.0f, p.y / 5.0f, tex + 5u, 2) - 0.5f) * wear * 2.5f;
  };

  // Heights: a rounded bevel, a grainy surface, sunken cracks.
  Relief relief(n, n);
  Mask alpha(n, n);
  std::vector<float> crackCover(static_cast<size_t>(n) * n, 0.0f);
  // The whole relief has to be filled before shading, because Light and Gloss read the
  // neighbouring heights.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      Vec p{x + 0.5f, y + 0.5f};
      float d = outline(p);
      auto [cover, cut] = CrackCover(cracks, p);
      crackCover[static_cast<size_t>(y) * n + x] = cover;
      // Through cuts remove alpha and leave a real gap, while ordinary cracks only lower the
      // relief and are darkened at the end.
      alpha.Ref(x, y) = std::clamp(0.5f - d, 0.0f, 1.0f) * (1.0f - cut);
      float grain = Fbm(p.x / 6.0f, p.y / 6.0f, tex, 4);
      // The distance is negative inside, hence -d. A full crack sinks by 1.2, the same as the
      // bevel's full height; grain strength rises from 0.15 when fresh to 0.7 at wear 1.
      relief.Ref(x, y) = BevelHeight(-d, size / 13.0f) * 1.2f + grain * (0.15f + 0.55f * wear) - cover * 1.2f;
    }

  const Color stone = Mix(style.base, Hex(0x6E625A), 0.3f * wear);
  Image img(n, n);
  img.FillShaded(alpha, [&](int x, int y) {
    float mottle = 0.84f + 0.3f * Fbm(x / 9.0f, y / 9.0f, tex + 9u, 3);
    float speck = (ValueNoise(x * 1.7f, y * 1.7f, tex + 3u) - 0.5f) * 0.12f;
    // The bevel widens with the slab, which flattens its slope per pixel; a depth that grows with
    // size cancels this, so large and small slabs look equally steep.
    float light = relief.Light(x, y, size / 10.0f);
    float gloss = relief.Gloss(x, y, size / 10.0f, 24.0f) * 0.35f;
    Color c = Scaled(stone, (mottle + speck) * light);
    return Mix(c, Hex(0xFFF8E8), gloss);
  });

  if (label) {
    const int lx = (n - label->Width()) / 2, ly = (n - label->Height()) / 2;
    Mask shadow = Blurred(*label, size / 40.0f);
    // Shadow, outline and letter are painted in that order so each covers the one before. At size
    // 64 the shadow shifts 1 pixel right and 2 down.
    img.Fill(shadow, {0, 0, 0, 0.5f}, lx + n / 48, ly + n / 30);
    img.Fill(Dilated(*label, size / 40.0f), Scaled(stone, 0.28f), lx, ly);
    img.FillShaded(*label, [&](int, int y) {
      float t = static_cast<float>(y) / static_cast<float>(label->Height());
      return Scaled(labelColor, 1.06f - 0.14f * t);
    }, lx, ly);
  }

  // Cracks darken whatever lies on the slab, the label included.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float cover = crackCover[static_cast<size_t>(y) * n + x];
      // Uses the stored coverage, since the label has been painted over the shaded cracks by now.
      if (cover > 0.0f) img.Tint(x, y, Scaled(stone, 0.22f), cover * 0.85f);
    }
  return img;
}

}  // namespace assetgen
