// Drawing of the play screen. The figures are written into text buffers that keep their
// capacity, so a frame draws its texts without allocating.
#include "game/play_draw.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "functions/assets.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "game/level.h"
#include "platform/platform.h"

namespace {
constexpr int kFigureLift = 22;  // the figure stands this far above its cell's top
constexpr int kStatusY = 30;     // status line from the top and the score from the bottom
constexpr int kEdgeGap = 4;      // at least this between a status plate and the window's edge
constexpr int kPlatePad = 6;     // a plate reaches this far beyond its text
constexpr int kHintGap = 4;      // between the exit hints' plates and the score's
constexpr int kTallyEdge = 50;   // the tally box from the window's edges, at least
constexpr int kCardGap = 12;     // between "Game Over" and the lines under it

// A text line rebuilt every frame in place.
class Line {
 public:
  Line() { text_.reserve(64); }
  Line& Clear() {
    text_.clear();
    return *this;
  }
  Line& operator<<(std::string_view s) {
    text_.append(s);
    return *this;
  }
  Line& operator<<(int n) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    text_.append(digits, end);
    return *this;
  }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

Line line;

const std::string kZToEnd = "Z to End";
const std::string kNeedLess = "You need less than 20";
const std::string kToComplete = "to complete the level";
const std::string kGameOver = "Game Over";

int Frac(int size, float f) { return static_cast<int>(static_cast<float>(size) * f); }

void Centred(int x, int y, const std::string& text) {
  Text(x, y, text, kAlignCentre, kAlignMiddle);
}
void Centred(int x, int y, const Line& text) {
  Text(x, y, text.str(), kAlignCentre, kAlignMiddle);
}

// Text centred on x, y, on a dark plate so it reads over any tile; the text keeps the
// colour set before.
void OnPlate(int x, int y, const std::string& text) {
  auto& g = platform::Gfx();
  int r = 0, gr = 0, b = 0;
  g.GetColor(r, gr, b);
  const int w = g.TextWidth(text), h = g.TextHeight(text);
  SetCol(0, 0, 0, 0.7f);
  g.DrawRect(static_cast<float>(x - w / 2 - kPlatePad), static_cast<float>(y - h / 2 - kPlatePad),
             static_cast<float>(w + 2 * kPlatePad), static_cast<float>(h + 2 * kPlatePad));
  SetCol(static_cast<float>(r), static_cast<float>(gr), static_cast<float>(b), 1);
  Centred(x, y, text);
}
void OnPlate(int x, int y, const Line& text) { OnPlate(x, y, text.str()); }

// How far a status line's middle keeps from the window's edge: its own place, or further in
// where the window's font is too tall for that.
int StatusInset() {
  const int h = platform::Gfx().TextHeight(kGameOver);
  return std::max(kStatusY, kEdgeGap + kPlatePad + h / 2);
}

// One layer of the card: the text at every offset from -reach to reach on both axes.
void GameOverLayer(int reach, int r, int g, int b) {
  const int cx = Display.JScrw / 2, cy = Display.JScrh / 2;
  for (int dx = -reach; dx <= reach; ++dx) {
    for (int dy = -reach; dy <= reach; ++dy) {
      ResetDraw();
      SetCol(r, g, b);
      Centred(cx + dx, cy + dy, kGameOver);
    }
  }
}
}  // namespace

void AimCamera(Camera& c, const LevelState& f) {
  c.aimx = static_cast<float>(Display.JScrw / 2 - f.px * kCellSize);
  c.aimy = static_cast<float>(Display.JScrh / 2 - f.py * kCellSize);
  c.scrollx = c.aimx;
  c.scrolly = c.aimy;
}

void EaseCamera(Camera& c, const LevelState& f) {
  c.scrollx -= (c.scrollx - c.aimx) / 8;
  c.scrolly -= (c.scrolly - c.aimy) / 8;
  c.aimx = static_cast<float>(Display.JScrw / 2 - f.px * kCellSize);
  c.aimy = static_cast<float>(Display.JScrh / 2 - f.py * kCellSize);
}

void DrawField(const LevelState& f, const Camera& c) {
  for (int x = 0; x <= f.MapWidth; ++x) {
    for (int y = 0; y <= f.MapHeight; ++y) {
      const int v = f.At(x, y);
      if (v <= 0) continue;
      const int drawx = static_cast<int>(static_cast<float>(x * kCellSize) + c.scrollx);
      const int drawy = static_cast<int>(static_cast<float>(y * kCellSize) + c.scrolly);
      drawimg(Assets.BG, drawx, drawy, v - 1, kMainSprites);
    }
  }
}

void DrawPlayer(const World& w, const Camera& c) {
  const LevelState& f = w.field;
  const int drawx = static_cast<int>(static_cast<float>(f.px * kCellSize + w.pox) + c.scrollx);
  const int drawy =
      static_cast<int>(static_cast<float>(f.py * kCellSize + w.poy) + c.scrolly - kFigureLift);
  drawimg(Assets.Wah, drawx, drawy, w.pstp / 3, kMainSprites);
}

void DrawStatusLine(const World& w, int Total, int score) {
  UseFont(kFaceMain, kStep40);
  const int inset = StatusInset();
  SetCol(180, 255, 180);
  OnPlate(Frac(Display.JScrw, 0.25f), inset,
          line.Clear() << "Remaining " << w.LeftOver << "/" << Total);
  SetCol(255, 180, 180);
  OnPlate(Frac(Display.JScrw, 0.75f), inset,
          line.Clear() << "Killed " << w.Killed << " (Lives " << w.Lives << ")");
  OnPlate(Display.JScrw / 2, Display.JScrh - inset, line.Clear() << "Score " << score);
}

// Stacked just above the score line: clear of the figure and of the cells it may step to
// next, at every window size.
void DrawExitHint(bool can_end) {
  const int pitch = platform::Gfx().TextHeight(kNeedLess) + 2 * kPlatePad + kHintGap;
  const int cx = Display.JScrw / 2, bottom = Display.JScrh - StatusInset() - pitch;
  if (can_end) {
    SetCol(255, 255, 255);
    OnPlate(cx, bottom, kZToEnd);
  } else {
    SetCol(255, 90, 90);
    OnPlate(cx, bottom - pitch, kNeedLess);
    OnPlate(cx, bottom, kToComplete);
  }
}

// An almost opaque box, so the lines read over the tiles at every size; it leaves the
// status plates above and below it in sight.
void DrawTally(const World& world, int t) {
  const int w = Display.JScrw, h = Display.JScrh;
  UseFont(kFaceMain, kStep40);
  const int edge = std::max(kTallyEdge, 2 * StatusInset());
  SetCol(16, 16, 48, 0.88f);
  platform::Gfx().DrawRect(kTallyEdge, static_cast<float>(edge), static_cast<float>(w - 2 * kTallyEdge),
                           static_cast<float>(h - 2 * edge));
  SetCol(225, 225, 255, 1.0f);
  if (t > 30) Centred(w / 2, Frac(h, 0.2f), line.Clear() << "Tiles Remaining " << world.LeftOver);
  if (t > 60) Centred(w / 2, Frac(h, 0.3f), line.Clear() << "- (" << world.LeftOver << "*50)");
  if (t > 120) Centred(w / 2, Frac(h, 0.5f), line.Clear() << "Tiles Killed " << world.Killed);
  if (t > 150) Centred(w / 2, Frac(h, 0.6f), line.Clear() << "- (" << world.Killed << "*250)");
  if (t > 220)
    Centred(w / 2, Frac(h, 0.8f),
            line.Clear() << "Level Score : " << LevelScore(world.LeftOver, world.Killed));
}

void DrawGameOverText(const std::vector<std::string>& lines) {
  auto& g = platform::Gfx();
  g.SetImageFont(Assets.Font[kFontSub96]);
  const int below = Display.JScrh / 2 + g.TextHeight(kGameOver) / 2 + kCardGap;
  GameOverLayer(3, 255, 255, 255);
  GameOverLayer(2, 8, 8, 8);
  GameOverLayer(0, 255, 255, 0);
  ResetDraw();
  g.SetImageFont(Assets.Font[kFontMain32]);
  SetCol(255, 255, 255);
  int y = below;
  for (const std::string& text : lines) {
    const int h = g.TextHeight(text);
    OnPlate(Display.JScrw / 2, y + h / 2 + kPlatePad, text);
    y += h + 2 * kPlatePad + kHintGap;
  }
}
