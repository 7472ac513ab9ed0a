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
constexpr int kBannerFade = 30;  // the banner's last frames, fading out
constexpr float kBannerY = 0.27f;  // the banner's middle, a fraction of the window's height
constexpr float kLifeScale = 0.56f;  // a life's figure beside the count
constexpr int kLifeGap = 2;         // between two lives' figures
constexpr float kLostAlpha = 0.25f;  // a lost life's figure
// The tally's counts at which its lines appear: remaining steps, crumbled tiles (each with its
// penalty kTallyGap later), then the level's score, counted up over kTallyCount.
constexpr int kTallyRemaining = 10, kTallyKilled = 35, kTallyGap = 12;
constexpr int kTallyScore = 60, kTallyCount = 60;
static_assert(kTallyEnd - (kTallyScore + kTallyCount) >= 90, "the score stands at least 1.5 s");
constexpr float kFlashBand = 10;  // the lost life's red edge, at least this thick
constexpr int kCardGap = 12;     // between "Game Over" and the lines under it
constexpr float kGhostAlpha = 0.5f;  // a ghost's figure, tinted as no tile or figure is
constexpr float kGhostGlow = 0.5f;   // and lightened, so it reads over the darkest tiles
constexpr int kGhostR = 110, kGhostG = 200, kGhostB = 255;
constexpr int kGhostLabelGap = 4;  // between the ghost's name plate and its figure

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
const std::string kZToSkip = "Z to skip";
const std::string kNeedLess = "You need less than 20";
const std::string kToComplete = "to complete the level";
const std::string kGameOver = "Game Over";
const std::string kExitOpen = "Exit open";
const std::string kAnyKey = "Any key to play";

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

// "Lives N" and a row of kLives small figures after it, the lost ones faint, centred on x, y
// on one plate; the text keeps the colour set before.
void DrawLives(int x, int y, int lives) {
  auto& g = platform::Gfx();
  int r = 0, gr = 0, b = 0;
  g.GetColor(r, gr, b);
  line.Clear() << "Lives " << lives;
  const int icon = static_cast<int>(static_cast<float>(kCellSize) * kLifeScale);
  const int w = g.TextWidth(line.str()), h = std::max(g.TextHeight(line.str()), icon);
  const int row = kLives * (icon + kLifeGap);
  const int left = x - (w + kPlatePad + row) / 2;
  SetCol(0, 0, 0, 0.7f);
  g.DrawRect(static_cast<float>(left - kPlatePad), static_cast<float>(y - h / 2 - kPlatePad),
             static_cast<float>(w + kPlatePad + row + 2 * kPlatePad),
             static_cast<float>(h + 2 * kPlatePad));
  SetCol(static_cast<float>(r), static_cast<float>(gr), static_cast<float>(b), 1);
  Text(left, y, line.str(), kAlignLeft, kAlignMiddle);
  ResetDraw();
  SetSize(kLifeScale);
  for (int n = 0; n < kLives; ++n) {
    SetCol(255, 255, 255, n < lives ? 1 : kLostAlpha);
    drawimg(Assets.Wah, left + w + kPlatePad + n * (icon + kLifeGap), y - icon / 2, 0, kMainSprites);
  }
  ResetDraw();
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

int StatusInset() {
  const int h = platform::Gfx().TextHeight(kGameOver);
  return std::max(kStatusY, kEdgeGap + kPlatePad + h / 2);
}

void AimCamera(Camera& c, const LevelState& f) {
  c.zoom = 1;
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
  SetSize(c.zoom);
  for (int x = 0; x <= f.MapWidth; ++x) {
    for (int y = 0; y <= f.MapHeight; ++y) {
      const int v = f.At(x, y);
      if (v <= 0) continue;
      const int drawx = static_cast<int>(static_cast<float>(x * kCellSize) * c.zoom + c.scrollx);
      const int drawy = static_cast<int>(static_cast<float>(y * kCellSize) * c.zoom + c.scrolly);
      drawimg(Assets.BG, drawx, drawy, v - 1, kMainSprites);
    }
  }
  SetSize(1);
}

// Where a world's figure is drawn: its cell plus its walking offset, lifted above the cell.
void FigureAt(const World& w, const Camera& c, int& drawx, int& drawy) {
  const LevelState& f = w.field;
  const float lift = static_cast<float>(kFigureLift) * c.zoom;
  drawx = static_cast<int>(static_cast<float>(f.px * kCellSize + w.pox) * c.zoom + c.scrollx);
  drawy =
      static_cast<int>(static_cast<float>(f.py * kCellSize + w.poy) * c.zoom + c.scrolly - lift);
}

void DrawPlayer(const World& w, const Camera& c) {
  int drawx = 0, drawy = 0;
  FigureAt(w, c, drawx, drawy);
  SetSize(c.zoom);
  drawimg(Assets.Wah, drawx, drawy, w.pstp / 3, kMainSprites);
  SetSize(1);
}

void DrawGhost(const World& ghost, const std::string& name, const Camera& c) {
  int drawx = 0, drawy = 0;
  FigureAt(ghost, c, drawx, drawy);
  ResetDraw();
  SetSize(c.zoom);
  SetCol(kGhostR, kGhostG, kGhostB, kGhostAlpha);
  drawimg(Assets.Wah, drawx, drawy, ghost.pstp / 3, kMainSprites);
  Blend(platform::BlendMode::Light);
  SetCol(kGhostR, kGhostG, kGhostB, kGhostGlow);
  drawimg(Assets.Wah, drawx, drawy, ghost.pstp / 3, kMainSprites);
  ResetDraw();
  if (name.empty()) return;
  UseFont(kFaceMain, kStep18);
  const int h = platform::Gfx().TextHeight(name);
  SetCol(kGhostR, kGhostG, kGhostB);
  OnPlate(drawx + Frac(kCellSize, c.zoom * 0.5f), drawy - h / 2 - kPlatePad - kGhostLabelGap, name);
  ResetDraw();
}

void DrawStatusLine(const World& w, int score) {
  UseFont(kFaceMain, kStep40);
  const int inset = StatusInset();
  SetCol(180, 255, 180);
  line.Clear() << "Level " << w.Level << "   ";
  if (w.LeftOver < kEndBelow) line << kExitOpen;
  else line << "Clear " << w.LeftOver - (kEndBelow - 1) << " more";
  OnPlate(Frac(Display.JScrw, 0.25f), inset, line);
  SetCol(255, 180, 180);
  DrawLives(Frac(Display.JScrw, 0.75f), inset, w.Lives);
  SetCol(255, 180, 180);
  OnPlate(Display.JScrw / 2, Display.JScrh - inset, line.Clear() << "Score " << score);
}

void DrawLevelBanner(int level, int frames) {
  if (frames >= kBannerFrames) return;
  const float fade = std::min(1.0f, static_cast<float>(kBannerFrames - frames) / kBannerFade);
  platform::Gfx().SetImageFont(Assets.Font[kFontSub72]);
  line.Clear() << "Level " << level;
  auto& g = platform::Gfx();
  const int x = Display.JScrw / 2, y = Frac(Display.JScrh, kBannerY);
  const int w = g.TextWidth(line.str()), h = g.TextHeight(line.str());
  SetCol(0, 0, 0, 0.7f * fade);
  g.DrawRect(static_cast<float>(x - w / 2 - 2 * kPlatePad), static_cast<float>(y - h / 2 - kPlatePad),
             static_cast<float>(w + 4 * kPlatePad), static_cast<float>(h + 2 * kPlatePad));
  SetCol(255, 230, 120, fade);
  Centred(x, y, line);
  ResetDraw();
}

void DrawOverviewHint() {
  UseFont(kFaceMain, kStep40);
  SetCol(255, 255, 255);
  OnPlate(Display.JScrw / 2, Display.JScrh - StatusInset(), kAnyKey);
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

void DrawBanner(const std::string& text) {
  auto& g = platform::Gfx();
  UseFont(kFaceMain, kStep40);
  const int inset = StatusInset();
  const int status_h = g.TextHeight(kGameOver);
  const int top = inset + status_h / 2 + kPlatePad + kHintGap;
  const int tally_top = Frac(Display.JScrh, 0.2f) - status_h / 2;  // as DrawTally's lines
  for (const FontStep step : {kStep40, kStep32, kStep24, kStep18}) {
    UseFont(kFaceMain, step);
    const int h = g.TextHeight(text) + 2 * kPlatePad;
    const bool fits = g.TextWidth(text) + 2 * kPlatePad <= Display.JScrw - 2 * kEdgeGap &&
                      top + h + kHintGap <= tally_top;
    if (fits || step == kStep18) break;
  }
  OnPlate(Display.JScrw / 2, (top + tally_top) / 2, text);
}

// An almost opaque box, so the lines read over the tiles at every size; it leaves the
// status plates above and below it in sight. The lines come in quickly, so the score, the
// line the player waits for, has most of the tally's time.
void DrawTally(const World& world, int t) {
  const int w = Display.JScrw, h = Display.JScrh;
  UseFont(kFaceMain, kStep40);
  const int edge = std::max(kTallyEdge, 2 * StatusInset());
  SetCol(16, 16, 48, 0.88f);
  platform::Gfx().DrawRect(kTallyEdge, static_cast<float>(edge), static_cast<float>(w - 2 * kTallyEdge),
                           static_cast<float>(h - 2 * edge));
  SetCol(225, 225, 255, 1.0f);
  if (t > kTallyRemaining) Centred(w / 2, Frac(h, 0.2f), line.Clear() << "Tiles Remaining " << world.LeftOver);
  if (t > kTallyRemaining + kTallyGap) Centred(w / 2, Frac(h, 0.3f), line.Clear() << "- (" << world.LeftOver << "*50)");
  if (t > kTallyKilled) Centred(w / 2, Frac(h, 0.45f), line.Clear() << "Tiles Killed " << world.Killed);
  if (t > kTallyKilled + kTallyGap) Centred(w / 2, Frac(h, 0.55f), line.Clear() << "- (" << world.Killed << "*250)");
  if (t > kTallyScore) {
    const int counted = std::min(t - kTallyScore, kTallyCount);
    const int points = LevelScore(world.LeftOver, world.Killed) * counted / kTallyCount;
    Centred(w / 2, Frac(h, 0.7f), line.Clear() << "Level Score : " << points);
  }
  if (t > kTallyRemaining) {
    SetCol(160, 160, 200, 1.0f);
    Centred(w / 2, Frac(h, 0.82f), kZToSkip);
  }
}

void DrawLossFlash(float strength) {
  const float w = static_cast<float>(Display.JScrw), h = static_cast<float>(Display.JScrh);
  const float band = std::max(kFlashBand, h / 40);
  auto& g = platform::Gfx();
  SetCol(255, 40, 30, 0.75f * std::clamp(strength, 0.0f, 1.0f));
  g.DrawRect(0, 0, w, band);
  g.DrawRect(0, h - band, w, band);
  g.DrawRect(0, band, band, h - 2 * band);
  g.DrawRect(w - band, band, band, h - 2 * band);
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
