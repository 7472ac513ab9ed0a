// Distance functions of the 64 icon symbols, drawn on a 16 x 16 grid with the centre at (8, 8).
#include "icon_symbols.h"

#include <cmath>

#include "platform/icon_strip.h"

namespace assetgen {

namespace {

using Shape = std::function<float(Vec)>;
const Vec kMid{8.0f, 8.0f};

// Returns 2 * points vertices, outer ones at even i and inner ones at odd i, spaced 180 / points
// degrees apart. Symbol 1 asks for 5 points, so it gets 10 vertices 36 degrees apart, the first an
// outer one at startDeg.
std::vector<Vec> StarPoints(Vec c, float outer, float inner, int points, float startDeg) {
  std::vector<Vec> v;
  for (int i = 0; i < points * 2; ++i)
    v.push_back(c + Rotated(Vec{i % 2 ? inner : outer, 0.0f}, startDeg + 180.0f * i / points));
  return v;
}

// The symbol `s` turned by `deg` about the middle of the frame.
Shape Turned(Shape s, float deg) {
  // Turning the sample point back by deg has the same effect as turning the shape forward, and
  // distances stay unchanged. The shape is captured by value because the returned function
  // outlives this call.
  return [s, deg](Vec p) { return s(kMid + Rotated(p - kMid, -deg)); };
}

float ArrowUp(Vec p) {
  return SdPolygon(p, {{8, 1.8f}, {14, 8.2f}, {10.2f, 8.2f}, {10.2f, 14.2f}, {5.8f, 14.2f}, {5.8f, 8.2f}, {2, 8.2f}});
}

// The triangle's upper corners lie on the circles: at y = 7.4 the left circle reaches x = 5.3 -
// sqrt(3.4^2 - 1.4^2), about 2.2. Change the radius or centres alone and a notch or step appears
// in the outline.
float Heart(Vec p) {
  return Unite(Unite(SdCircle(p, {5.3f, 6.0f}, 3.4f), SdCircle(p, {10.7f, 6.0f}, 3.4f)),
               SdPolygon(p, {{2.2f, 7.4f}, {13.8f, 7.4f}, {8.0f, 14.2f}}));
}

float Gear(Vec p) {
  float d = SdCircle(p, kMid, 4.6f);
  // One tooth above the centre is tested against eight turned copies of the point. It spans y 0.6
  // to 3.8 while the disc starts at 3.4, so the tooth is rooted in the disc.
  for (int k = 0; k < 8; ++k) d = Unite(d, SdBox(kMid + Rotated(p - kMid, 45.0f * k), {8.0f, 2.2f}, {1.3f, 1.6f}, 0.4f));
  return Cut(d, SdCircle(p, kMid, 1.8f));
}

// A monitor whose screen has the half size (hw, hh), on a stand.
float Monitor(Vec p, float hw, float hh) {
  float screen = Cut(SdBox(p, {8, 7}, {hw, hh}, 1.0f), SdBox(p, {8, 7}, {hw - 1.6f, hh - 1.6f}));
  return Unite(screen, Unite(SdBox(p, {8, 7 + hh + 1.0f}, {0.9f, 1.2f}), SdBox(p, {8, 7 + hh + 2.2f}, {3.5f, 0.8f}, 0.4f)));
}

// Any pips value other than 1 or 2 draws three, placed 120 degrees apart at 2.6 from the centre.
float Choice(Vec p, int pips) {
  float d = SdRing(p, kMid, 5.8f, 0.9f);
  if (pips == 1) return Unite(d, SdCircle(p, kMid, 2.3f));
  if (pips == 2) return Unite(d, Unite(SdCircle(p, {5.7f, 8}, 1.7f), SdCircle(p, {10.3f, 8}, 1.7f)));
  for (int k = 0; k < 3; ++k) d = Unite(d, SdCircle(p, kMid + Rotated(Vec{0, -2.6f}, 120.0f * k), 1.5f));
  return d;
}

// dx slides the whole outline sideways: frame 24 moves it right by 0.5, frame 25 left by 0.5 to
// make room for the larger waves.
float Speaker(Vec p, float dx) {
  return SdPolygon(p, {{1.6f + dx, 5.4f}, {4.8f + dx, 5.4f}, {9.2f + dx, 1.8f}, {9.2f + dx, 14.2f}, {4.8f + dx, 10.6f}, {1.6f + dx, 10.6f}});
}

// Approximates a sine curve with 26 straight segments, each 0.5 wide, from x = 1.5 to 14.5. With a
// period of 8.7 that is about one and a half waves. The huge starting distance lets the first
// segment win the minimum.
float Wave(Vec p) {
  float d = 1e9f;
  Vec prev{1.5f, 8.0f};
  for (int i = 1; i <= 26; ++i) {
    float x = 1.5f + 13.0f * i / 26.0f;
    Vec cur{x, 8.0f - 4.2f * std::sin((x - 1.5f) * 2.0f * 3.14159265f / 8.7f)};
    d = std::min(d, SdSegment(p, prev, cur, 1.0f));
    prev = cur;
  }
  return d;
}

float Pointer(Vec p) {
  return SdPolygon(p, {{1.0f, 1.0f}, {1.0f, 13.2f}, {4.2f, 10.3f}, {6.6f, 15.0f}, {8.9f, 13.9f}, {6.6f, 9.4f}, {10.8f, 9.4f}});
}

}  // namespace

std::vector<IconSymbol> IconSymbols() {
  std::vector<IconSymbol> s(icons::kFrames);
  auto set = [&](int n, Shape f) { s[n].shape = std::move(f); };
  set(icons::kEngineSprite, [](Vec p) { return SdCircle(p, kMid, 6.0f); });
  set(1, [](Vec p) { return SdPolygon(p, StarPoints({8, 8.6f}, 7.2f, 3.0f, 5, -90.0f)); });
  set(2, Heart);
  set(icons::kKeyCap, [](Vec p) { return Cut(SdBox(p, kMid, {6.8f, 6.8f}, 3.0f), SdBox(p, {8, 7.1f}, {5.0f, 4.7f}, 2.0f)); });
  s[icons::kKeyCap].inside = [](Vec p) { return SdBox(p, {8, 7.1f}, {5.0f, 4.7f}, 2.0f); };
  s[icons::kKeyCap].hollowFill = 0.2f;
  set(4, [](Vec p) { return Unite(SdSegment(p, {3, 8.5f}, {6.5f, 12}, 1.4f), SdSegment(p, {6.5f, 12}, {13, 4}, 1.4f)); });
  set(5, [](Vec p) { return Unite(SdSegment(p, {4, 4}, {12, 12}, 1.5f), SdSegment(p, {12, 4}, {4, 12}, 1.5f)); });
  set(6, [](Vec p) {  // refresh: an open ring with an arrow head
    float ring = Cut(SdRing(p, kMid, 5.0f, 1.1f), SdPolygon(p, {{8, 8}, {16, 0}, {16, 8}}));
    return Unite(ring, SdPolygon(p, {{10.2f, 1.0f}, {15.2f, 4.2f}, {10.2f, 7.4f}}));
  });
  set(icons::kGraphPoint, [](Vec p) { return SdCircle(p, kMid, 3.0f); });
  set(icons::kJoyDirection, [](Vec p) {
    return Cut(Unite(SdBox(p, kMid, {2.3f, 6.6f}, 1.0f), SdBox(p, kMid, {6.6f, 2.3f}, 1.0f)), SdCircle(p, kMid, 1.0f));
  });
  set(icons::kJoyAxis, [](Vec p) {  // a knob with arrow heads on both axes
    float d = SdCircle(p, kMid, 2.6f);
    for (int k = 0; k < 4; ++k)
      d = Unite(d, SdPolygon(kMid + Rotated(p - kMid, -90.0f * k), {{8, 0.8f}, {11.0f, 4.2f}, {5.0f, 4.2f}}));
    return d;
  });
  set(icons::kJoyButton, [](Vec p) { return Cut(SdCircle(p, kMid, 6.2f), SdRing(p, kMid, 3.9f, 0.55f)); });
  set(icons::kResolution, [](Vec p) { return Monitor(p, 5.8f, 4.5f); });
  set(icons::kResolution + 1, [](Vec p) { return Monitor(p, 7.2f, 4.1f); });
  set(icons::kWindow, [](Vec p) { return Cut(SdBox(p, {8, 8.5f}, {6.6f, 5.6f}, 1.0f), SdBox(p, {8, 9.6f}, {5.0f, 3.4f})); });
  set(icons::kWindow + 1, [](Vec p) {
    Vec q{8.0f - std::fabs(p.x - 8.0f), 8.0f - std::fabs(p.y - 8.0f)};
    float corner = Unite(SdBox(q, {4.2f, 2.8f}, {2.4f, 0.85f}), SdBox(q, {2.8f, 4.2f}, {0.85f, 2.4f}));
    return Unite(corner, SdBox(p, kMid, {2.0f, 1.5f}, 0.3f));
  });
  set(15, [](Vec p) { return Unite(SdBox(p, kMid, {5.6f, 1.6f}, 0.5f), SdBox(p, kMid, {1.6f, 5.6f}, 0.5f)); });
  set(16, [](Vec p) { return SdBox(p, kMid, {5.6f, 1.6f}, 0.5f); });
  set(17, Gear);
  for (int n = 0; n < 3; ++n) set(icons::kChoice + n, [n](Vec p) { return Choice(p, n + 1); });
  // The slider track runs through the joined edge of frames 21 and 22, so it has no outline there.
  set(icons::kSliderLeft, [](Vec p) { return SdBox(p, {13.0f, 8.0f}, {10.6f, 1.7f}, 1.7f); });
  set(icons::kSliderRight, [](Vec p) { return SdBox(p, {3.0f, 8.0f}, {10.6f, 1.7f}, 1.7f); });
  set(icons::kSliderKnob, [](Vec p) { return SdBox(p, kMid, {3.3f, 6.3f}, 2.3f); });
  set(icons::kAudioDriver, [](Vec p) { return Unite(Speaker(p, 0.5f), SdBox(p, {12.4f, 8}, {1.2f, 2.6f}, 0.6f)); });
  set(icons::kAudioDriver + 1, [](Vec p) {
    float waves = Unite(SdRing(p, {7, 8}, 3.6f, 0.75f), SdRing(p, {7, 8}, 6.4f, 0.75f));
    return Unite(Speaker(p, -0.5f), Meet(waves, 8.9f - p.x));
  });
  set(icons::kAudioDriver + 2, [](Vec p) {
    float band = Meet(SdRing(p, {8, 8.8f}, 5.6f, 0.95f), p.y - 9.5f);
    return Unite(band, Unite(SdBox(p, {3.0f, 11.2f}, {1.7f, 2.7f}, 1.0f), SdBox(p, {13.0f, 11.2f}, {1.7f, 2.7f}, 1.0f)));
  });
  set(icons::kAudioDriver + 3, [](Vec p) {
    float heads = Unite(SdEllipse(p, {4.6f, 12.2f}, 2.5f, 1.9f), SdEllipse(p, {11.0f, 11.0f}, 2.5f, 1.9f));
    float stems = Unite(SdBox(p, {6.4f, 8.0f}, {0.6f, 4.2f}), SdBox(p, {12.8f, 6.8f}, {0.6f, 4.2f}));
    return Unite(Unite(heads, stems), SdPolygon(p, {{5.8f, 3.6f}, {13.4f, 1.8f}, {13.4f, 4.4f}, {5.8f, 6.2f}}));
  });
  set(icons::kAudioDriver + 4, [](Vec p) {
    float d = SdBox(p, kMid, {4.4f, 4.4f}, 0.8f);
    for (int k = -1; k <= 1; ++k) {
      float o = 8.0f + 3.0f * k;
      d = Unite(d, Unite(SdBox(p, {2.0f, o}, {1.6f, 0.6f}), SdBox(p, {14.0f, o}, {1.6f, 0.6f})));
      d = Unite(d, Unite(SdBox(p, {o, 2.0f}, {0.6f, 1.6f}), SdBox(p, {o, 14.0f}, {0.6f, 1.6f})));
    }
    return Cut(d, SdBox(p, kMid, {1.7f, 1.7f}));
  });
  set(icons::kAudioDriver + 5, Wave);
  for (int n = 0; n < 4; ++n) set(30 + n, Turned(ArrowUp, 90.0f * n));
  set(34, [](Vec p) { return SdPolygon(p, {{4.2f, 2.3f}, {13.8f, 8.0f}, {4.2f, 13.7f}}); });
  set(35, [](Vec p) { return Unite(SdBox(p, {5.2f, 8}, {1.9f, 5.6f}, 0.6f), SdBox(p, {10.8f, 8}, {1.9f, 5.6f}, 0.6f)); });
  set(36, [](Vec p) { return SdBox(p, kMid, {5.4f, 5.4f}, 1.0f); });
  set(37, [](Vec p) {
    return SdPolygon(p, {{8, 1.6f}, {14.6f, 8}, {12.4f, 8}, {12.4f, 14.2f}, {9.7f, 14.2f}, {9.7f, 10.2f}, {6.3f, 10.2f},
                         {6.3f, 14.2f}, {3.6f, 14.2f}, {3.6f, 8}, {1.4f, 8}});
  });
  set(38, [](Vec p) {
    float shackle = Meet(SdRing(p, {8, 6.4f}, 3.4f, 0.95f), p.y - 7.5f);
    return Cut(Unite(SdBox(p, {8, 10.6f}, {5.2f, 3.8f}, 1.0f), shackle), SdCircle(p, {8, 10.2f}, 1.2f));
  });
  set(39, [](Vec p) {
    float lens = Meet(SdCircle(p, {8, 12.5f}, 8.6f), SdCircle(p, {8, 3.5f}, 8.6f));
    return Cut(lens, SdRing(p, kMid, 3.1f, 0.7f));
  });
  set(40, [](Vec p) {
    float body = Unite(SdBox(p, {8, 9.2f}, {6.6f, 4.6f}, 1.2f), SdBox(p, {5.8f, 4.4f}, {2.2f, 1.2f}, 0.5f));
    return Cut(body, SdRing(p, {8, 9.3f}, 2.6f, 0.75f));
  });
  set(41, [](Vec p) {
    float disk = SdBox(p, kMid, {6.2f, 6.2f}, 1.0f);
    return Cut(Cut(disk, SdBox(p, {8, 11.2f}, {3.6f, 2.4f}, 0.4f)), SdBox(p, {8.6f, 3.6f}, {2.4f, 1.5f}));
  });
  set(42, [](Vec p) {
    float cup = Unite(SdBox(p, {8, 3.2f}, {4.6f, 1.2f}, 0.3f), Meet(SdCircle(p, {8, 3.6f}, 4.6f), 3.2f - p.y));
    float handles = Unite(SdRing(p, {3.4f, 5.2f}, 1.9f, 0.6f), SdRing(p, {12.6f, 5.2f}, 1.9f, 0.6f));
    return Unite(Unite(cup, handles), Unite(SdBox(p, {8, 10.2f}, {1.0f, 1.8f}), SdBox(p, {8, 13.4f}, {3.8f, 1.1f}, 0.5f)));
  });
  set(43, [](Vec p) { return SdPolygon(p, {{1.8f, 4.6f}, {5.0f, 8.0f}, {8, 2.6f}, {11.0f, 8.0f}, {14.2f, 4.6f}, {13.0f, 13.2f}, {3.0f, 13.2f}}); });
  set(44, [](Vec p) {
    float face = Cut(SdCircle(p, kMid, 6.6f), SdCircle(p, kMid, 5.0f));
    return Unite(face, Unite(SdSegment(p, kMid, {8, 4.4f}, 0.75f), SdSegment(p, kMid, {10.8f, 9.6f}, 0.75f)));
  });
  set(45, [](Vec p) {
    float lines = Unite(std::fabs(SdEllipse(p, kMid, 2.9f, 6.6f)) - 0.5f, SdBox(p, kMid, {7.0f, 0.5f}));
    return Cut(SdCircle(p, kMid, 6.6f), lines);
  });
  set(46, [](Vec p) { return Unite(SdCircle(p, {8, 4.9f}, 3.0f), Meet(SdCircle(p, {8, 14.6f}, 6.0f), p.y - 14.4f)); });
  set(47, [](Vec p) {
    return Unite(SdBox(p, {3.6f, 8.2f}, {0.8f, 6.6f}), SdPolygon(p, {{4.4f, 2}, {13.8f, 3.4f}, {11.2f, 6.0f}, {13.8f, 8.6f}, {4.4f, 9.2f}}));
  });
  set(48, [](Vec p) { return SdPolygon(p, {{9.6f, 1}, {3.4f, 9.2f}, {7.4f, 9.2f}, {6.0f, 15}, {12.6f, 6.6f}, {8.6f, 6.6f}, {10.8f, 1}}); });
  s[49].letter = 'i';
  s[50].letter = '!';
  s[51].letter = '?';
  set(52, [](Vec p) { return Unite(SdRing(p, {6.6f, 6.6f}, 4.0f, 1.0f), SdSegment(p, {9.6f, 9.6f}, {13.6f, 13.6f}, 1.5f)); });
  set(53, [](Vec p) { return Cut(SdBox(p, kMid, {6.2f, 6.2f}, 2.0f), SdSegment(p, {8.3f, 4.8f}, {8.3f, 11.2f}, 0.8f)); });
  set(54, [](Vec p) {  // a cracked tile
    float crack = Unite(SdSegment(p, {5.5f, 1}, {8.5f, 6.5f}, 0.55f),
                        Unite(SdSegment(p, {8.5f, 6.5f}, {6.5f, 10}, 0.55f), SdSegment(p, {6.5f, 10}, {10, 15}, 0.55f)));
    return Cut(Cut(SdBox(p, kMid, {6.2f, 6.2f}, 1.5f), crack), SdSegment(p, {8.5f, 6.5f}, {15, 8.5f}, 0.5f));
  });
  set(55, [](Vec p) {
    float left = Unite(SdEllipse(p, {5.0f, 8.6f}, 2.1f, 2.9f), SdCircle(p, {5.0f, 13.2f}, 1.5f));
    float right = Unite(SdEllipse(p, {10.8f, 4.4f}, 2.1f, 2.9f), SdCircle(p, {10.8f, 9.0f}, 1.5f));
    return Unite(left, right);
  });
  set(56, [](Vec p) {
    float d = SdBox(p, {8, 8.5f}, {7.0f, 4.6f}, 1.0f);
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 4; ++col) d = Cut(d, SdBox(p, {3.6f + 2.9f * col, 6.6f + 2.6f * row}, {0.6f, 0.5f}));
    return Cut(d, SdBox(p, {8, 11.6f}, {3.6f, 0.5f}));
  });
  set(57, [](Vec p) {
    float body = SdBox(p, {8, 8.6f}, {4.4f, 6.2f}, 4.0f);
    return Cut(Cut(body, SdSegment(p, {8, 2.4f}, {8, 6.8f}, 0.5f)), SdSegment(p, {3.4f, 7.0f}, {12.6f, 7.0f}, 0.45f));
  });
  set(58, [](Vec p) {
    float body = Unite(SdBox(p, kMid, {6.6f, 3.4f}, 2.4f), Unite(SdCircle(p, {4.2f, 10.6f}, 2.7f), SdCircle(p, {11.8f, 10.6f}, 2.7f)));
    float pad = Unite(SdBox(p, {4.6f, 8}, {1.7f, 0.5f}), SdBox(p, {4.6f, 8}, {0.5f, 1.7f}));
    return Cut(Cut(body, pad), Unite(SdCircle(p, {11.0f, 7.2f}, 0.8f), SdCircle(p, {12.6f, 8.8f}, 0.8f)));
  });
  set(59, [](Vec p) {
    float d = SdCircle(p, kMid, 3.3f);
    for (int k = 0; k < 8; ++k) d = Unite(d, SdSegment(p, kMid + Rotated({4.9f, 0}, 45.0f * k), kMid + Rotated({6.6f, 0}, 45.0f * k), 0.8f));
    return d;
  });
  set(60, [](Vec p) { return Cut(SdCircle(p, kMid, 6.2f), SdCircle(p, {11.2f, 5.4f}, 5.2f)); });
  set(61, [](Vec p) {
    float flap = Unite(SdSegment(p, {1.6f, 4.6f}, {8, 9.6f}, 0.55f), SdSegment(p, {8, 9.6f}, {14.4f, 4.6f}, 0.55f));
    return Cut(SdBox(p, {8, 8.5f}, {6.6f, 4.6f}, 0.8f), flap);
  });
  set(62, [](Vec p) {
    float glass = SdPolygon(p, {{3.8f, 2}, {12.2f, 2}, {9.0f, 8}, {12.2f, 14}, {3.8f, 14}, {7.0f, 8}});
    return Unite(glass, Unite(SdBox(p, {8, 1.8f}, {5.4f, 0.9f}, 0.4f), SdBox(p, {8, 14.2f}, {5.4f, 0.9f}, 0.4f)));
  });
  set(icons::kPointer, Pointer);
  return s;
}

}  // namespace assetgen
