// The level's overview, the exit's glow and the arrow toward the exit.
#include "game/play_guide.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "functions/display.h"
#include "functions/draw.h"
#include "platform/platform.h"

namespace {
constexpr int kOverviewHold = 50;      // frames the whole field stands before the way in
constexpr float kFitMargin = 40;       // between the field and the window's sides
constexpr int kPulseFrames = 60;       // one pulse of the glow a second
// The glow calls for a few pulses, then stays lit at the height of a pulse.
constexpr int kPulsing = 4 * kPulseFrames;
constexpr int kFlashFrames = 30;       // the opening's flash, a brighter and wider glow
constexpr int kGlowRings = 5;
constexpr float kRingGrowth = 0.2f;    // each square of the glow wider by this many cells
constexpr float kPulseGrowth = 0.15f;  // and wider at the height of a pulse
constexpr float kFlashGrowth = 0.6f;   // and at the opening
constexpr float kGlowBase = 0.35f;     // the glow's light, summed over its squares
constexpr float kGlowPulse = 0.3f;     // added at the height of a pulse
constexpr float kArrowEdge = 56;       // the arrow's tip from the window's side
constexpr float kArrowLength = 96;     // the shaft
constexpr float kArrowHead = 44;       // each side of the head
constexpr float kArrowWidth = 14;      // of the shaft and the head's sides
constexpr float kArrowOutline = 4;     // the dark rim around it, so it reads over any tile
constexpr float kHeadSpread = 35;      // degrees between the head's sides and the shaft

float Units(int cells) { return static_cast<float>(cells * kCellSize); }
float ScreenW() { return static_cast<float>(Display.JScrw); }
float ScreenH() { return static_cast<float>(Display.JScrh); }

// The cell's centre on the screen.
void CellCentre(const Camera& c, int x, int y, float& sx, float& sy) {
  sx = (Units(x) + kCellSize / 2.0f) * c.zoom + c.scrollx;
  sy = (Units(y) + kCellSize / 2.0f) * c.zoom + c.scrolly;
}

// The camera that shows every tile and the figure's cell, no closer than the game's own.
Camera FitCamera(const LevelState& f) {
  int x0 = f.px, x1 = f.px, y0 = f.py, y1 = f.py;
  for (int x = 0; x <= f.MapWidth; ++x) {
    for (int y = 0; y <= f.MapHeight; ++y) {
      if (f.At(x, y) <= 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  const float edge = static_cast<float>(2 * StatusInset());
  const float wide = Units(x1 - x0 + 1), high = Units(y1 - y0 + 1);
  Camera c;
  c.zoom = std::min({1.0f, (ScreenW() - 2 * kFitMargin) / wide, (ScreenH() - 2 * edge) / high});
  c.scrollx = ScreenW() / 2 - (Units(x0) + wide / 2) * c.zoom;
  c.scrolly = ScreenH() / 2 - (Units(y0) + high / 2) * c.zoom;
  c.aimx = c.scrollx;
  c.aimy = c.scrolly;
  return c;
}

void FindExit(Guide& g, const LevelState& f) {
  g.exit_x = g.exit_y = -1;
  for (int x = 0; x <= f.MapWidth; ++x) {
    for (int y = 0; y <= f.MapHeight; ++y) {
      const int v = f.At(x, y);
      if (v != kExitLeft && v != kExitNew) continue;
      g.exit_x = x;
      g.exit_y = y;
      return;
    }
  }
}

// 0 to 1 and back once a pulse, then 1.
float Pulse(int frames) {
  if (frames >= kPulsing) return 1;
  const float turn = static_cast<float>(frames % kPulseFrames) / kPulseFrames;
  return 0.5f - 0.5f * std::cos(turn * 2 * std::numbers::pi_v<float>);
}

// A bar from x, y along `degrees` (clockwise from right), `width` across and centred on
// that line: the rectangle turns about its top-left corner, so that corner is moved half a
// width to the bar's left side.
void Bar(float x, float y, float degrees, float length, float width) {
  const float rad = degrees * std::numbers::pi_v<float> / 180;
  const float nx = -std::sin(rad), ny = std::cos(rad);  // the bar's local y axis
  SetRot(degrees);
  platform::Gfx().DrawRect(x - nx * width / 2, y - ny * width / 2, length, width);
}

// The arrow with its tip at x, y pointing along `degrees`, each bar `grow` wider and longer
// at both ends than the arrow's own.
void Arrow(float x, float y, float degrees, float grow) {
  const float rad = degrees * std::numbers::pi_v<float> / 180;
  const float back = degrees + 180;
  Bar(x - std::cos(rad) * (kArrowLength + grow), y - std::sin(rad) * (kArrowLength + grow),
      degrees, kArrowLength + 2 * grow, kArrowWidth + 2 * grow);
  for (float side : {-kHeadSpread, kHeadSpread}) {
    const float r = (back + side) * std::numbers::pi_v<float> / 180;
    Bar(x - std::cos(r) * grow, y - std::sin(r) * grow, back + side, kArrowHead + 2 * grow,
        kArrowWidth + 2 * grow);
  }
}
}  // namespace

void StartGuide(Guide& g, const LevelState& f) {
  g.level_frames = 0;
  // A level may start with fewer steps than that: its exit works at once.
  g.open_frames = f.tiles.left_over < kEndBelow ? 0 : -1;
  g.overview = g.overviews ? 0 : -1;
  g.fit = FitCamera(f);
  FindExit(g, f);
}

void OverviewCamera(Guide& g, const LevelState& f, Camera& c) {
  const float way = static_cast<float>(std::max(0, g.overview - kOverviewHold)) /
                    (kOverviewFrames - 1 - kOverviewHold);
  const float t = way * way * (3 - 2 * way);  // eased in and out
  // The point at the window's centre moves from the field's middle to the figure's cell
  // while the zoom grows by equal ratios, so the field neither races nor crawls.
  const float from_x = (ScreenW() / 2 - g.fit.scrollx) / g.fit.zoom;
  const float from_y = (ScreenH() / 2 - g.fit.scrolly) / g.fit.zoom;
  const float to_x = Units(f.px), to_y = Units(f.py);
  c.zoom = g.fit.zoom * std::pow(1 / g.fit.zoom, t);
  c.scrollx = ScreenW() / 2 - (from_x + (to_x - from_x) * t) * c.zoom;
  c.scrolly = ScreenH() / 2 - (from_y + (to_y - from_y) * t) * c.zoom;
  if (++g.overview >= kOverviewFrames) EndOverview(g, f, c);
}

void EndOverview(Guide& g, const LevelState& f, Camera& c) {
  g.overview = -1;
  AimCamera(c, f);
}

void TickGuide(Guide& g) {
  ++g.level_frames;
  if (g.open_frames >= 0) ++g.open_frames;
}

void DrawExitGlow(const Guide& g, const Camera& c) {
  const bool open = g.open_frames >= 0;
  if (g.exit_x < 0 || (!open && !InOverview(g))) return;
  const int frames = open ? g.open_frames : g.level_frames;
  const float flash = open ? std::max(0.0f, 1 - static_cast<float>(frames) / kFlashFrames) : 0;
  const float pulse = Pulse(frames);
  float cx = 0, cy = 0;
  CellCentre(c, g.exit_x, g.exit_y, cx, cy);
  // Squares of light laid over each other, so it is brightest on the tile and fades out.
  Blend(platform::BlendMode::Light);
  for (int ring = 0; ring < kGlowRings; ++ring) {
    const float side = kCellSize * c.zoom * (1 + kRingGrowth * static_cast<float>(ring) +
                                             kPulseGrowth * pulse + kFlashGrowth * flash);
    const float alpha = (kGlowBase + kGlowPulse * pulse + flash) / kGlowRings;
    if (open) SetCol(255, 190, 60, alpha);
    else SetCol(170, 200, 255, alpha);
    platform::Gfx().DrawRect(cx - side / 2, cy - side / 2, side, side);
  }
  ResetDraw();
}

void DrawExitArrow(const Guide& g, const Camera& c) {
  if (g.exit_x < 0 || InOverview(g)) return;
  float ex = 0, ey = 0;
  CellCentre(c, g.exit_x, g.exit_y, ex, ey);
  const float half = kCellSize / 2.0f * c.zoom;
  const float W = ScreenW(), H = ScreenH();
  if (ex + half > 0 && ex - half < W && ey + half > 0 && ey - half < H) return;
  // The tip lies where the line from the centre to the exit meets a box inside the window's
  // edges, clear of the status line above and the score below.
  const float dx = ex - W / 2, dy = ey - H / 2;
  const float reach_x = W / 2 - kArrowEdge;
  const float reach_y = H / 2 - static_cast<float>(2 * StatusInset()) - kArrowEdge / 2;
  const float t = std::min(dx != 0 ? reach_x / std::abs(dx) : 1e9f,
                           dy != 0 ? reach_y / std::abs(dy) : 1e9f);
  const float tip_x = W / 2 + dx * t, tip_y = H / 2 + dy * t;
  const float degrees = std::atan2(dy, dx) * 180 / std::numbers::pi_v<float>;
  ResetDraw();
  SetCol(0, 0, 0, 0.75f);
  Arrow(tip_x, tip_y, degrees, kArrowOutline);
  if (g.open_frames >= 0) SetCol(255, 210, 90, 1);
  else SetCol(255, 255, 255, 1);
  Arrow(tip_x, tip_y, degrees, 0);
  ResetDraw();
}
