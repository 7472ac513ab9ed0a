// The About text of the title screen, its picture of the tiles, and the guided level's offer.
#include "main/about.h"

#include <algorithm>

#include "functions/assets.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/input_map.h"
#include "functions/options_panel.h"
#include "game/guide.h"
#include "game/level.h"
#include "main/online_panel.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "state/settings.h"

namespace {

// The picture: a 3, a 2 and a 1 to walk over, then a hole; the figure on the 3 and an
// arrow the way it walks. In virtual units at full size.
constexpr int kPictureTiles[] = {3, 2, 1, 0};
constexpr int kPictureGap = 10;
constexpr int kFigureLift = 22;  // as the play screen stands the figure on its cell
constexpr int kArrowRoom = 26;
constexpr int kPictureWide = 4 * kCellSize + 3 * kPictureGap;
constexpr int kPictureHigh = kFigureLift + kCellSize + kArrowRoom;
constexpr float kPictureLines = 4;  // the room it takes, in lines of text
constexpr float kCreditsSize = 0.8f;  // the credits give the rules room to be read

struct AboutText {
  std::string Credit[100];
  int credits = 1;
  int picture_after = 0;  // the picture follows this line; 0 for none
  int credits_from = 0;   // the credits' first line, drawn smaller; 0 for none
};
AboutText About;

bool offered = false;  // this run's title offers the guided level

void DrawPicture(int centre, int top, float scale) {
  auto& g = platform::Gfx();
  const auto unit = [scale](int n) { return static_cast<float>(n) * scale; };
  const float left = static_cast<float>(centre) - unit(kPictureWide) / 2;
  const float tiles = static_cast<float>(top) + unit(kFigureLift);
  int n = 0;
  for (int v : kPictureTiles) {
    const float x = left + unit(n++ * (kCellSize + kPictureGap));
    if (v == 0) {
      // A hole is where no tile is drawn: a dark pit with a rim.
      SetSize(1);
      SetCol(90, 90, 110, 1);
      g.DrawRect(x, tiles, unit(kCellSize), unit(kCellSize));
      SetCol(0, 0, 0, 1);
      g.DrawRect(x + unit(4), tiles + unit(4), unit(kCellSize - 8), unit(kCellSize - 8));
      continue;
    }
    SetCol(255, 255, 255, 1);
    SetSize(scale);
    drawimg(Assets.BG, static_cast<int>(x), static_cast<int>(tiles), v - 1, kMainSprites);
  }
  SetCol(255, 255, 255, 1);
  SetSize(scale);
  drawimg(Assets.Wah, static_cast<int>(left), top, 0, kMainSprites);
  // The arrow under the row, from the figure's tile to the hole.
  SetSize(1);
  SetCol(255, 230, 90, 1);
  const float y = tiles + unit(kCellSize + kArrowRoom / 2);
  const float from = left + unit(kCellSize / 2), to = left + unit(kPictureWide - kCellSize / 2);
  g.DrawRect(from, y - unit(3), to - from, unit(6));
  for (int r = 0; r < 12; ++r)
    g.DrawRect(to - unit(r), y - unit(r), 1.0f + scale, unit(2 * r + 1));
  SetCol(255, 255, 255, 1);
}

}  // namespace

// The index is not checked, and the reference points into About, so a later store or reset changes
// the text behind it.
const std::string& Credit(int n) {
  return About.Credit[n];
}

int credits() {
  return About.credits;
}

void ResetCredits() {
  About = AboutText{};
  offered = false;
}

void StoreCredits() {
  static const char* const lines[] = {
      "A Game by Orlund",
      "No web site yet: see the README",
      "",
      "-=-=--=-=-=-=-=-=-=-=-",
      "Instructions",
      "",
      "Walk with the arrow keys or a pad.",
      "Each tile you step off drops by one;",
      "a 1 you step off crumbles to a hole.",
      "Walking into a hole ends the game.",
      "A level's first crumble is free, each",
      "later one costs one of your 10 lives.",
      "Once fewer than 20 steps remain,",
      "stand on the exit and press Z: the",
      "level adds 5000 to the score, less 50",
      "a step left and 250 a life lost.",
      "",
      "Z: start, take the exit, pick",
      "Escape: pause   Tab: settings",
      "F11: screenshot",
      "G: Play the guided level",
      "-=-=--=-=-=-=-=-=-=-=-",
      "",
      "Credits",
      "",
      "Game",
      "Made with Trellic",
      "using Orlund's Framework",
      "",
      "Graphics",
      // The faces shipped under the four font file names (licences in Common/).
      "Font : Open Sans by Steve Matteson",
      "Font : Lato by Lukasz Dziedzic",
      "Font : Roboto Condensed by Christian Robertson",
      "Font : Leckerli One by Gesine Todt",
      "All other graphics by Orlund",
      "",
      "Sound",
      "Title Music by Orlund",
      "Sound Effects by Orlund",
  };
  About = AboutText{};
  for (const char* line : lines) {
    About.Credit[About.credits++] = line;
    const std::string text = line;
    if (text == "a 1 you step off crumbles to a hole.") About.picture_after = About.credits - 1;
    if (text == "Credits") About.credits_from = About.credits - 1;
  }
}

void DrawAbout(int left, int wide, int top, int bottom) {
  auto& g = platform::Gfx();
  UseFont(kFaceMain, kStep18);
  const int line = g.TextHeight("A");
  const auto size = [](int n) {
    return About.credits_from > 0 && n >= About.credits_from ? kCreditsSize : 1.0f;
  };
  float units = About.picture_after > 0 ? kPictureLines : 0;
  for (int n = 1; n <= credits(); ++n) units += (Credit(n).empty() ? 0.5f : 1.0f) * size(n);
  const int room = bottom - top;
  const float scale = std::min(1.0f, static_cast<float>(room) / (units * static_cast<float>(line)));
  const int centre = left + wide / 2;
  float y = static_cast<float>(top);
  for (int n = 1; n <= credits(); ++n) {
    const std::string& text = Credit(n);
    const float at = scale * size(n);
    if (text.empty()) {
      y += static_cast<float>(line) * at / 2;
    } else {
      ScaledText(centre, static_cast<int>(y), text, FitWidth(text, wide, at), kAlignCentre,
                 kAlignTop);
      y += static_cast<float>(line) * at;
    }
    if (n != About.picture_after) continue;
    const float space = kPictureLines * static_cast<float>(line) * scale;
    const float fit = std::min({1.0f, space / kPictureHigh,
                                static_cast<float>(wide) / kPictureWide});
    DrawPicture(centre, static_cast<int>(y + (space - kPictureHigh * fit) / 2), fit);
    y += space;
    SetCol(255, 255, 255, 1);
    UseFont(kFaceMain, kStep18);
  }
  SetSize(1);
}

void OfferGuideOnFirstStart() {
  if (Settings.GuideOffered) return;
  offered = true;
  SetGuideOffered(true);
}

bool GuideOnOffer() {
  return offered;
}

void WithdrawGuideOffer() {
  offered = false;
}

void DrawGuideOffer(int sidewide, int slide) {
  if (!offered) return;
  auto& g = platform::Gfx();
  // Below the title's last row of choices, in their face.
  UseFont(kFaceSub, Display.MyScrw < 900 ? kStep40 : kStep52);
  const int last = kTitleRowsTop + kTitleRowGap * (kTitleRows - 1);
  const int top = Display.JScrh / 2 + last + g.TextHeight("Daily") + 4 - slide;
  const int room = Display.JScrw - sidewide - 40;
  const int x = (Display.JScrw - sidewide) / 2;
  const std::string first = "New here? Press G for a guided first level";
  const std::string second = "Easy level 1, with hints; Escape leaves it";
  UseFont(kFaceSub, Display.MyScrw < 900 ? kStep32 : kStep24);
  const float high = static_cast<float>(Display.JScrh - 5 - top) / 2;
  const float scale = std::min({FitWidth(first, room), FitWidth(second, room),
                                high / static_cast<float>(g.TextHeight(first))});
  SetCol(255, 255, 120, 1);
  ScaledText(x, top, first, scale, kAlignCentre, kAlignTop);
  SetCol(220, 220, 220, 1);
  ScaledText(x, top + ScaledHeight(first, scale), second, scale, kAlignCentre, kAlignTop);
  SetSize(1);
  SetCol(255, 255, 255, 1);
}

bool GuideFromTitle(bool fresh) {
  // Read every frame, so a G typed into a field or on the panel never counts later.
  const bool g = platform::In().KeyHit(vk::G) > 0;
  if (fresh || !g || PanelInSight() || TextFieldHasKeyboard()) return false;
  offered = false;
  PlayGuide();
  return true;
}
