// Wah.png: the player's figure, a small hooded wanderer seen from above, 8 frames of 64 x 64.
// The game draws the frame 22 units above the cell, so the feet sit on the middle of the tile.
// Frames 0-2 walk (stand, left foot, right foot), 3 blinks, 4 cheers, 5-7 fall into a hole.
#include <cmath>
#include <vector>

#include "assets.h"
#include "shapes.h"

namespace assetgen {

namespace {

constexpr int kFrame = 64;

struct Pose {
  float footL = 0, footR = 0;   // forward (downward) shift of each foot
  float handL = 0, handR = 0;   // vertical swing of each hand
  float bob = 0;                // body and head lift
  bool handsUp = false;
  enum Eyes { kOpen, kClosed, kHappy } eyes = kOpen;
};

const Color kOutline = Hex(0x1C1228);
const Color kCloakLight = Hex(0x9D6BEA), kCloakDark = Hex(0x4E2C8C);
const Color kSkinLight = Hex(0xFFE3C6), kSkinDark = Hex(0xD9A684);
const Color kBootLight = Hex(0x8A5A3C), kBootDark = Hex(0x3E2418);
const Color kTassel = Hex(0xFFD24A), kTasselDark = Hex(0xD08A1E);

// Round shading: lit from the top left, with a soft highlight.
template <class Sdf>
void Ball(Image& img, Mask& silhouette, Vec centre, float radius, Color light, Color dark, Sdf sdf) {
  Mask m = Rasterize(kFrame, kFrame, sdf);
  silhouette.Union(m);
  img.FillShaded(m, [&](int x, int y) {
    Vec d = Vec{x + 0.5f, y + 0.5f} - centre;
    float t = std::clamp((d.x * 0.55f + d.y * 0.8f) / radius, -1.0f, 1.0f);
    Color c = Mix(light, dark, (t + 1.0f) * 0.5f);
    float spot = std::exp(-Dot(d + Vec{radius * 0.35f, radius * 0.45f}, d + Vec{radius * 0.35f, radius * 0.45f}) /
                          (radius * radius * 0.08f));
    return Mix(c, Hex(0xFFFFFF), spot * 0.35f);
  });
}

void Ellipse(Image& img, Mask& sil, Vec c, float rx, float ry, Color light, Color dark) {
  Ball(img, sil, c, std::max(rx, ry), light, dark, [&](Vec p) { return SdEllipse(p, c, rx, ry); });
}

// Paints the figure without its shadow; the outline is drawn under everything at the end.
Image PaintFigure(const Pose& pose) {
  Image body(kFrame, kFrame);
  Mask sil(kFrame, kFrame);
  const float lift = -pose.bob;
  // Feet first, the cloak overlaps them.
  Ellipse(body, sil, {25.0f, 53.5f + pose.footL}, 4.6f, 3.6f, kBootLight, kBootDark);
  Ellipse(body, sil, {39.0f, 53.5f + pose.footR}, 4.6f, 3.6f, kBootLight, kBootDark);
  // Cloak: a bell shape.
  const Vec cloak{32.0f, 43.5f + lift};
  Ball(body, sil, cloak, 13.0f, kCloakLight, kCloakDark, [&](Vec p) {
    return Unite(SdEllipse(p, cloak, 12.5f, 9.5f), SdBox(p, cloak + Vec{0, 3.0f}, {12.0f, 5.0f}, 4.5f));
  });
  // Hands (mittens): at the sides while walking, beside the head when cheering.
  const float handY = pose.handsUp ? 31.0f : 45.0f;
  const float handX = pose.handsUp ? 16.0f : 18.5f;
  Ellipse(body, sil, {handX, handY + lift + pose.handL}, 3.9f, 3.9f, kSkinLight, kSkinDark);
  Ellipse(body, sil, {kFrame - handX, handY + lift + pose.handR}, 3.9f, 3.9f, kSkinLight, kSkinDark);
  // Hood with the face opening, and a tassel on top.
  const Vec head{32.0f, 27.0f + lift};
  Ellipse(body, sil, head, 14.0f, 12.5f, kCloakLight, kCloakDark);
  Ellipse(body, sil, {32.0f, 12.5f + lift}, 3.6f, 3.6f, kTassel, kTasselDark);
  const Vec face{32.0f, 31.0f + lift};
  Mask faceMask = Rasterize(kFrame, kFrame, [&](Vec p) { return SdEllipse(p, face, 9.5f, 7.2f); });
  body.Fill(Dilated(faceMask, 1.0f), Hex(0x3A2066));
  body.FillShaded(faceMask, [&](int, int y) { return Mix(kSkinLight, kSkinDark, std::clamp((y - face.y + 7) / 16.0f, 0.0f, 1.0f)); });
  // Blush and eyes.
  for (float side : {-1.0f, 1.0f}) {
    Vec cheek{32.0f + side * 6.2f, 34.2f + lift};
    body.Fill(Rasterize(kFrame, kFrame, [&](Vec p) { return SdEllipse(p, cheek, 2.0f, 1.2f); }), Hex(0xFF8A8A, 0.55f));
    Vec eye{32.0f + side * 3.8f, 30.5f + lift};
    if (pose.eyes == Pose::kOpen) {
      body.Fill(Rasterize(kFrame, kFrame, [&](Vec p) { return SdEllipse(p, eye, 1.7f, 2.3f); }), Hex(0x1E1430));
      body.Fill(Rasterize(kFrame, kFrame, [&](Vec p) { return SdCircle(p, eye + Vec{-0.5f, -0.9f}, 0.7f); }), Hex(0xFFFFFF));
    } else if (pose.eyes == Pose::kClosed) {
      body.Fill(Rasterize(kFrame, kFrame, [&](Vec p) { return SdSegment(p, eye + Vec{-1.8f, 0.6f}, eye + Vec{1.8f, 0.6f}, 0.55f); }), Hex(0x1E1430));
    } else {
      body.Fill(Rasterize(kFrame, kFrame, [&](Vec p) {
        return Unite(SdSegment(p, eye + Vec{-1.8f, 1.0f}, eye + Vec{0, -0.8f}, 0.55f),
                     SdSegment(p, eye + Vec{0, -0.8f}, eye + Vec{1.8f, 1.0f}, 0.55f));
      }), Hex(0x1E1430));
    }
  }
  Image out(kFrame, kFrame);
  out.Fill(Dilated(sil, 1.4f), kOutline);
  out.Draw(body, 0, 0);
  return out;
}

Image WithShadow(const Image& figure, float shadowScale) {
  Image out(kFrame, kFrame);
  Mask shadow = Rasterize(kFrame, kFrame, [&](Vec p) { return SdEllipse(p, {32.0f, 56.5f}, 15.0f * shadowScale, 5.0f * shadowScale); });
  out.Fill(Blurred(shadow, 2.5f), {0, 0, 0, 0.45f});
  out.Draw(figure, 0, 0);
  return out;
}

}  // namespace

Image PaintCheeringPlayer() {
  Pose cheer;
  cheer.handsUp = true, cheer.eyes = Pose::kHappy, cheer.bob = 2.0f;
  return WithShadow(PaintFigure(cheer), 1.0f);
}

void MakePlayer(const std::string& gameDir) {
  std::vector<Image> frames;
  Pose stand;
  Pose left;
  left.footL = 2.5f, left.footR = -2.5f, left.handL = -2.0f, left.handR = 2.0f, left.bob = 1.0f;
  Pose right;
  right.footL = -2.5f, right.footR = 2.5f, right.handL = 2.0f, right.handR = -2.0f, right.bob = 1.0f;
  Pose blink;
  blink.eyes = Pose::kClosed;
  Pose cheer;
  cheer.handsUp = true, cheer.eyes = Pose::kHappy, cheer.bob = 2.0f;
  for (const Pose& p : {stand, left, right, blink, cheer}) frames.push_back(WithShadow(PaintFigure(p), 1.0f));
  // Falling into a hole: the figure spins, shrinks and fades toward the middle of the cell.
  Pose scared;
  scared.eyes = Pose::kClosed, scared.handsUp = true;
  const Image falling = PaintFigure(scared);
  const float spin[3] = {35.0f, 110.0f, 220.0f}, size[3] = {0.8f, 0.55f, 0.3f};
  for (int n = 0; n < 3; ++n) {
    Image f(kFrame, kFrame);
    Image shrunk(kFrame, kFrame);
    shrunk.DrawTransformed(falling, 32.0f, 32.0f + 22.0f * (1.0f - size[n]), spin[n], size[n]);
    f.Draw(shrunk, 0, 0, 1.0f - 0.25f * n);
    frames.push_back(f);
  }
  SavePng(Strip(frames, 8), gameDir + "/Wah.png");
}

}  // namespace assetgen
