// Drawing of the play screen. The figures are written into text buffers that keep their
// capacity, so a frame draws its texts without allocating.
#include "game/play_draw.h"

#include <charconv>
#include <string>
#include <string_view>

#include "functions/assets.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "game/level.h"
#include "game/play.h"
#include "platform/platform.h"

namespace {
constexpr int kFigureLift = 22;  // the figure stands this far above its cell's top
constexpr int kStatusY = 30;     // status line from the top and the score from the bottom
constexpr int kHintGap = 20;     // the red lines sit this far above and below the centre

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

void Centred(int x, int y, const std::string& text) { Text(x, y, text, 1, 1); }
void Centred(int x, int y, const Line& text) { Text(x, y, text.str(), 1, 1); }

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

void DrawField() {
  const LevelState& f = Field;
  Play.LeftOver = 0;
  Play.LeftOverOn = 0;
  for (int x = 0; x <= f.MapWidth; ++x) {
    for (int y = 0; y <= f.MapHeight; ++y) {
      const int v = f.At(x, y);
      const int drawx = static_cast<int>(static_cast<float>(x * kCellSize) + f.scrollx);
      const int drawy = static_cast<int>(static_cast<float>(y * kCellSize) + f.scrolly);
      if (v > 0) drawimg(Assets.BG, drawx, drawy, v - 1, 1);
      if (v > 1 && v <= kTileMax) Play.LeftOver += v - 1;
      if (v > 0 && v <= kTileMax) ++Play.LeftOverOn;
    }
  }
}

void DrawPlayer() {
  const LevelState& f = Field;
  const int drawx = static_cast<int>(static_cast<float>(f.px * kCellSize + Play.pox) + f.scrollx);
  const int drawy =
      static_cast<int>(static_cast<float>(f.py * kCellSize + Play.poy) + f.scrolly - kFigureLift);
  if (Play.pstp > 8) Play.pstp = 0;
  drawimg(Assets.Wah, drawx, drawy, Play.pstp / 3, 1);
}

void DrawStatusLine() {
  UseFont(1, 5);
  SetCol(180, 255, 180);
  Centred(Frac(Display.JScrw, 0.25f), kStatusY,
          line.Clear() << "Remaining " << Play.LeftOver << "/" << Field.Total);
  SetCol(255, 180, 180);
  Centred(Frac(Display.JScrw, 0.75f), kStatusY,
          line.Clear() << "Killed " << Play.Killed << " (Lives " << Play.Lives << ")");
  Centred(Display.JScrw / 2, Display.JScrh - kStatusY, line.Clear() << "Score " << Play.score);
}

void DrawExitHint(bool can_end) {
  const int cx = Display.JScrw / 2, cy = Display.JScrh / 2;
  if (can_end) {
    SetCol(255, 255, 255);
    Centred(cx, cy, kZToEnd);
  } else {
    SetCol(255, 0, 0);
    Centred(cx, cy - kHintGap, kNeedLess);
    Centred(cx, cy + kHintGap, kToComplete);
  }
}

void DrawTally() {
  const int w = Display.JScrw, h = Display.JScrh;
  SetCol(50, 50, 180, 0.5f);
  platform::Gfx().DrawRect(50, 50, static_cast<float>(w - 100), static_cast<float>(h - 100));
  SetCol(180, 180, 255, 1.0f);
  const int t = Play.endoflevel;
  if (t > 30) Centred(w / 2, Frac(h, 0.2f), line.Clear() << "Tiles Remaining " << Play.LeftOver);
  if (t > 60) Centred(w / 2, Frac(h, 0.3f), line.Clear() << "- (" << Play.LeftOver << "*50)");
  if (t > 120) Centred(w / 2, Frac(h, 0.5f), line.Clear() << "Tiles Killed " << Play.Killed);
  if (t > 150) Centred(w / 2, Frac(h, 0.6f), line.Clear() << "- (" << Play.Killed << "*250)");
  if (t > 220)
    Centred(w / 2, Frac(h, 0.8f),
            line.Clear() << "Level Score : " << LevelScore(Play.LeftOver, Play.Killed));
}

void DrawGameOver() {
  platform::Gfx().Flip(-1);
  DrawGameOverText();
  platform::Gfx().Flip(-1);
}

void DrawGameOverText() {
  platform::Gfx().SetImageFont(Assets.Font[5]);
  GameOverLayer(3, 255, 255, 255);
  GameOverLayer(2, 8, 8, 8);
  GameOverLayer(0, 255, 255, 0);
}
