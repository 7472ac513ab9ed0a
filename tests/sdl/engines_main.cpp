// Each of the three engines draws rectangles, lines, images and text in every blend mode
// into a real window; the back buffer is read back and its colours checked.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/engines.h"
#include "sdl/shared_backend.h"

namespace {

using platform::BlendMode;
using platform::Pixmap;
using Rgb = std::array<int, 3>;

// Draws known shapes at known places, reads single pixels back and compares them with colours
// worked out beforehand. The fixture picks an engine by number, opens an 800 x 600 window whose
// virtual units equal its pixels, and restores the drawing state that tests change. Tests draw
// through Fill or the graphics object, then sample with At and judge with ExpectNear. The graphics
// object is shared between tests, so each closes its display when done.
const char* const kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Builds an image one pixel high, with one texel for each RGBA entry given.
Pixmap Pixels(std::initializer_list<std::array<int, 4>> rgba) {
  Pixmap p;
  p.width = static_cast<int>(rgba.size());
  p.height = 1;
  for (const auto& px : rgba) {
    for (int c : px) p.rgba.push_back(static_cast<uint8_t>(c));
  }
  return p;
}

class Engines : public ::testing::TestWithParam<int> {
 protected:
  // The engine is chosen before the display opens. A skip leaves g_ null, and TearDown still runs
  // after it, hence the null check there.
  void SetUp() override {
    if (!sdl_test::HaveDisplay()) GTEST_SKIP() << "no display to open";
    g_ = &sdl_test::SharedGraphics();
    g_->SetGraphicsDriver(GetParam());
    ASSERT_TRUE(g_->OpenDisplay(800, 600, 0, 60)) << SDL_GetError();
    ASSERT_EQ(g_->DisplayWidth(), 800);
    g_->SetVirtualResolution(800, 600);
    Reset();
    g_->Cls();
  }
  void TearDown() override {
    if (g_) g_->EndGraphics();
  }

  void Reset() {
    g_->SetColor(255, 255, 255);
    g_->SetAlpha(1);
    g_->SetBlend(BlendMode::Alpha);
    g_->SetScale(1, 1);
    g_->SetRotation(0);
  }
  // Rotation set by the caller still applies to this rectangle, because Reset runs only after the
  // drawing. It also means that scale and blend for a later image must be set after Fill, not
  // before.
  void Fill(float x, float y, float w, float h, Rgb c, BlendMode mode = BlendMode::Solid,
            float alpha = 1) {
    g_->SetColor(c[0], c[1], c[2]);
    g_->SetAlpha(alpha);
    g_->SetBlend(mode);
    g_->DrawRect(x, y, w, h);
    Reset();
  }
  // Takes window pixels, even when the virtual resolution differs from the window size.
  Rgb At(int x, int y) {
    Pixmap p = g_->GrabPixmap(x, y, 1, 1);
    return {p.rgba[0], p.rgba[1], p.rgba[2]};
  }
  void ExpectNear(Rgb got, Rgb want, int tolerance, const std::string& what) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(got[i], want[i], tolerance)
          << what << ": got " << got[0] << "," << got[1] << "," << got[2];
    }
  }

  platform::sdl::SdlGraphics* g_ = nullptr;
};

TEST_P(Engines, BlendModesMixAsSpecified) {
  struct Case {
    const char* name;
    Rgb base;
    BlendMode mode;
    Rgb color;
    float alpha;
    Rgb want;
  } cases[] = {
      {"solid ignores alpha", {0, 0, 255}, BlendMode::Solid, {255, 0, 0}, 0.5f, {255, 0, 0}},
      {"alpha mixes", {0, 0, 255}, BlendMode::Alpha, {255, 0, 0}, 0.5f, {128, 0, 127}},
      {"light adds", {100, 100, 100}, BlendMode::Light, {100, 50, 0}, 1, {200, 150, 100}},
      {"light adds by alpha", {100, 100, 100}, BlendMode::Light, {100, 50, 0}, 0.5f, {150, 125, 100}},
      {"shade multiplies", {200, 200, 200}, BlendMode::Shade, {128, 255, 0}, 1, {100, 200, 0}},
      {"mask passes", {0, 0, 255}, BlendMode::Mask, {255, 0, 0}, 1, {255, 0, 0}},
      {"mask drops", {0, 0, 255}, BlendMode::Mask, {255, 0, 0}, 0.3f, {0, 0, 255}},
  };
  int x = 10;
  for (const Case& c : cases) {
    Fill(static_cast<float>(x), 10, 60, 60, c.base);
    Fill(static_cast<float>(x + 10), 20, 40, 40, c.color, c.mode, c.alpha);
    x += 80;
  }
  // Reading starts only after all the squares are drawn, so a later blend mode that affected an
  // earlier square would show.
  x = 10;
  for (const Case& c : cases) {
    ExpectNear(At(x + 30, 40), c.want, 3, c.name);
    ExpectNear(At(x + 5, 40), c.base, 0, std::string(c.name) + " (outside)");
    x += 80;
  }
}

TEST_P(Engines, ImageAlphaUnderMaskAndAlphaBlend) {
  // Opaque red, clear green, faint blue, opaque yellow; each texel 20 pixels wide.
  int img = g_->CreateImageFromPixmap(
      Pixels({{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 100}, {255, 255, 0, 255}}), 0);
  ASSERT_NE(img, 0);
  const Rgb grey{50, 50, 50};
  Fill(0, 0, 800, 600, grey);
  g_->SetScale(20, 20);
  g_->SetBlend(BlendMode::Mask);
  g_->DrawImage(img, 400, 100, 0);  // covers x 360 to 440
  g_->SetBlend(BlendMode::Alpha);
  g_->DrawImage(img, 400, 300, 0);
  Reset();
  const Rgb mask[] = {{255, 0, 0}, grey, grey, {255, 255, 0}};
  // The faint blue over grey gives 50 * 155 / 255, about 30, in red and green, and about 100 + 30
  // = 130 in blue, within 3 of the 128 here.
  const Rgb alpha[] = {{255, 0, 0}, grey, {30, 30, 128}, {255, 255, 0}};
  for (int t = 0; t < 4; ++t) {
    // Samples fall on texel centres, x 370, 390, 410 and 430, away from the seams.
    ExpectNear(At(370 + 20 * t, 100), mask[t], 3, "mask texel " + std::to_string(t));
    ExpectNear(At(370 + 20 * t, 300), alpha[t], 3, "alpha texel " + std::to_string(t));
  }
}

// The two texels meet at x 400. Unfiltered, 395 and 405 are pure black and pure white; filtered, x
// 400 lies halfway between the texel centres at 380 and 420 and comes out grey. Near the outer
// edges, colour wrapped round from the other side or the blue background would break the tolerance
// of 8.
TEST_P(Engines, MaskedAndFilteredImages) {
  Pixmap black_white = Pixels({{0, 0, 0, 255}, {255, 255, 255, 255}});
  int plain = g_->CreateImageFromPixmap(black_white, 0);
  int masked = g_->CreateImageFromPixmap(black_white, platform::kMasked);
  int filtered = g_->CreateImageFromPixmap(black_white, platform::kFiltered);
  Fill(0, 0, 800, 600, {0, 0, 200});
  g_->SetScale(40, 40);  // 80 x 40 pixels, x 360 to 440
  g_->DrawImage(plain, 400, 100, 0);
  g_->DrawImage(masked, 400, 200, 0);
  g_->DrawImage(filtered, 400, 300, 0);
  Reset();
  ExpectNear(At(380, 100), {0, 0, 0}, 0, "plain black");
  ExpectNear(At(395, 100), {0, 0, 0}, 0, "nearest stays sharp");
  ExpectNear(At(405, 100), {255, 255, 255}, 0, "nearest stays sharp");
  ExpectNear(At(380, 200), {0, 0, 200}, 0, "masked black is see-through");
  ExpectNear(At(420, 200), {255, 255, 255}, 0, "masked white");
  ExpectNear(At(362, 300), {0, 0, 0}, 8, "filtered edge takes nothing from beyond it");
  ExpectNear(At(437, 300), {255, 255, 255}, 8, "filtered edge takes nothing from beyond it");
  Rgb middle = At(400, 300);
  EXPECT_GT(middle[0], 60) << "filtered images blend between texels";
  EXPECT_LT(middle[0], 200) << "filtered images blend between texels";
}

TEST_P(Engines, RectsTurnAboutTheirCornerAndStretchToTheWindow) {
  g_->SetRotation(90);
  Fill(400, 300, 100, 20, {255, 255, 255});  // turned to cover x 380-400, y 300-400
  ExpectNear(At(390, 350), {255, 255, 255}, 0, "turned rect");
  ExpectNear(At(450, 310), {0, 0, 0}, 0, "where the unturned rect would be");

  // The turned white rectangle covers (390, 350), which must be black for a check below.
  g_->Cls();
  g_->SetVirtualResolution(1600, 1200);
  Fill(800, 600, 200, 200, {0, 255, 0});  // window pixels 400-500, 300-400
  ExpectNear(At(450, 350), {0, 255, 0}, 0, "stretched");
  ExpectNear(At(390, 350), {0, 0, 0}, 0, "left of the stretched rect");
  ExpectNear(At(510, 350), {0, 0, 0}, 0, "right of the stretched rect");
}

TEST_P(Engines, LinesAndText) {
  // Half a pixel down is the middle of row 100, so the line does not sit on the border between two
  // rows.
  g_->DrawLine(100, 100.5f, 300, 100.5f);
  ExpectNear(At(200, 100), {255, 255, 255}, 0, "line");
  ExpectNear(At(200, 102), {0, 0, 0}, 0, "below the line");

  // The line checks above have already run by now, though the test is then reported as skipped.
  if (!std::filesystem::exists(kSystemFont)) GTEST_SKIP() << "no system font";
  int font = g_->LoadFont(kSystemFont, 24, true);
  ASSERT_NE(font, 0);
  g_->SetImageFont(font);
  g_->SetColor(255, 255, 0);
  g_->DrawText("Hi", 20, 200);
  int w = g_->TextWidth("Hi"), h = g_->TextHeight("Hi");
  // Starts 20 rows above the text and reaches past it, so stray pixels are caught; y + 180 turns a
  // row of this area back into a window row.
  Pixmap area = g_->GrabPixmap(0, 180, 200, 80);
  int inside = 0, outside = 0;
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      // Faint pixels at the smoothed edges of letters are left out of both counts.
      if (area.Pixel(x, y)[0] < 128) continue;
      bool in = x >= 20 && x < 20 + w && y + 180 >= 200 && y + 180 < 200 + h;
      (in ? inside : outside)++;
      EXPECT_LT(area.Pixel(x, y)[2], 60) << "text is yellow";
    }
  }
  EXPECT_GT(inside, 40);
  EXPECT_EQ(outside, 0);
}

TEST_P(Engines, GrabbedFrameDrawsBackUnchanged) {
  Fill(100, 100, 200, 100, {255, 0, 0});
  Fill(500, 300, 100, 200, {0, 128, 255});
  int img = g_->CreateImage(800, 600, 1, platform::kDynamic);
  g_->GrabImage(img, 0, 0);
  g_->Cls();
  g_->SetBlend(BlendMode::Solid);
  // Images are placed by their centre, so 400, 300 covers the window exactly. The last corner,
  // 799, 599, would show a shift by one pixel.
  g_->DrawImage(img, 400, 300, 0);
  for (auto [x, y] : {std::pair{150, 150}, {550, 400}, {50, 50}, {799, 599}}) {
    Pixmap p = g_->GrabPixmap(x, y, 1, 1);
    Rgb want = x == 150 ? Rgb{255, 0, 0} : x == 550 ? Rgb{0, 128, 255} : Rgb{0, 0, 0};
    ExpectNear({p.rgba[0], p.rgba[1], p.rgba[2]}, want, 0, "grabbed pixel");
  }
  // Outside the window reads transparent black.
  Pixmap beyond = g_->GrabPixmap(790, 0, 20, 1);
  // The grab spans x 790 to 809: its tenth pixel is the window's last column, 799, and its
  // eleventh is already outside.
  EXPECT_EQ(beyond.rgba[9 * 4 + 3], 255);
  EXPECT_EQ(beyond.rgba[10 * 4 + 3], 0);
}

// A frame that would show the picture already on screen is neither drawn nor presented;
// any change of a quad, of a texture's pixels, of the view, or a window that lost its
// picture is drawn at once, and a read-back always sees the frame drawn.
TEST_P(Engines, AFrameShowingThePictureOnScreenIsLeftOut) {
  const int img = g_->CreateImageFromPixmap(Pixels({{255, 0, 0, 255}, {0, 255, 0, 255}}), 0);
  ASSERT_NE(img, 0);
  float rect_x = 100;
  auto frame = [&] {
    g_->Cls();
    Fill(rect_x, 100, 50, 50, {0, 0, 255});
    g_->SetScale(20, 20);
    g_->DrawImage(img, 400, 300, 0);
    Reset();
    g_->Flip(0);
  };
  // The new window's own events (shown, exposed) come in over its first frames.
  const int64_t left_out = g_->FramesLeftOut();
  for (int i = 0; i < 20 && g_->FramesLeftOut() == left_out; ++i) frame();
  ASSERT_GT(g_->FramesLeftOut(), left_out) << "every frame was presented";
  struct Step {
    const char* what;
    std::function<void()> change;
    bool presented;
  } steps[] = {
      {"the same frame", [] {}, false},
      {"the same frame again", [] {}, false},
      {"a quad moved", [&] { rect_x = 101; }, true},
      {"after it, unchanged", [] {}, false},
      {"an image's pixels rewritten",
       [&] { g_->WriteImage(img, Pixels({{0, 255, 0, 255}, {255, 0, 0, 255}})); }, true},
      {"the view changed", [&] { g_->SetVirtualResolution(400, 300); }, true},
      {"the view changed back", [&] { g_->SetVirtualResolution(800, 600); }, true},
      {"the picture was lost", [&] { g_->PictureLost(); }, true},
      {"and then unchanged", [] {}, false},
  };
  for (const Step& step : steps) {
    step.change();
    const int64_t presented = g_->FramesPresented();
    frame();
    EXPECT_EQ(g_->FramesPresented() - presented, step.presented ? 1 : 0) << step.what;
  }
  // The last frame was left out; what is read back is the frame as drawn.
  ExpectNear(At(125, 125), {0, 0, 255}, 0, "rectangle read back after a left-out frame");
  ExpectNear(At(390, 300), {0, 255, 0}, 0, "image read back after a left-out frame");
}

// A texture freed in the frame that drew it is drawn before it goes.
TEST_P(Engines, AnImageFreedInTheFrameThatDrewItIsDrawnFirst) {
  const int img = g_->CreateImageFromPixmap(Pixels({{255, 255, 0, 255}}), 0);
  g_->Cls();
  g_->SetScale(20, 20);
  g_->DrawImage(img, 400, 300, 0);
  Reset();
  g_->FreeImage(img);
  ExpectNear(At(400, 300), {255, 255, 0}, 0, "freed image");
}

TEST_P(Engines, ClosingEmptiesTheTablesAndReopens) {
  int img = g_->CreateImage(8, 8, 1, 0);
  g_->DrawImage(img, 10, 10, 0);
  g_->EndGraphics();
  EXPECT_FALSE(g_->DisplayOpen());
  // A handle from before the close reports width 0.
  EXPECT_EQ(g_->ImageWidth(img), 0);
  ASSERT_TRUE(g_->OpenDisplay(640, 480, 0, 60));
  EXPECT_EQ(g_->DisplayWidth(), 640);
  g_->SetVirtualResolution(640, 480);
  Fill(0, 0, 10, 10, {9, 9, 9});
  ExpectNear(At(5, 5), {9, 9, 9}, 0, "drawing after reopening");
}

// The window is 800 pixels wide for 1600 units, so an event at pixel 100, 50 reads as 200, 100.
// MoveMouse takes virtual units, so its values come back unchanged.
TEST_P(Engines, PointerInVirtualUnits) {
  auto& input = sdl_test::SharedInput();
  g_->SetVirtualResolution(1600, 1200);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 100;
  motion.motion.y = 50;
  input.HandleEvent(motion);
  EXPECT_FLOAT_EQ(input.VirtualMouseX(), 200);
  EXPECT_FLOAT_EQ(input.VirtualMouseY(), 100);
  input.MoveMouse(800, 300);
  EXPECT_FLOAT_EQ(input.VirtualMouseX(), 800);
  EXPECT_FLOAT_EQ(input.VirtualMouseY(), 300);
}

std::vector<int> EngineNumbers() {
  std::vector<int> numbers;
  for (const platform::EngineRow& e : platform::kEngines) numbers.push_back(e.number);
  return numbers;
}

// An engine by the first line of its label: "OpenGL", "Accelerated", "Software".
std::string EngineName(const ::testing::TestParamInfo<int>& info) {
  const std::string label = platform::FindEngine(info.param)->label;
  return label.substr(0, label.find('|'));
}

INSTANTIATE_TEST_SUITE_P(AllEngines, Engines, ::testing::ValuesIn(EngineNumbers()), EngineName);

TEST(FullScreen, OpensAtAReportedMode) {
  if (!sdl_test::HaveDisplay()) GTEST_SKIP() << "no display to open";
  auto& g = sdl_test::SharedGraphics();
  std::vector<platform::DisplayMode> modes = g.GraphicsModes();
  ASSERT_FALSE(modes.empty());
  const platform::DisplayMode& m = modes.front();
  EXPECT_TRUE(g.GraphicsModeExists(m.width, m.height, m.depth, 0));
  EXPECT_FALSE(g.GraphicsModeExists(m.width + 1, m.height, m.depth, 0));
  g.SetGraphicsDriver(platform::kEngineOpenGL);
  ASSERT_TRUE(g.OpenDisplay(m.width, m.height, m.depth, 0)) << SDL_GetError();
  EXPECT_EQ(g.DisplayWidth(), m.width);
  EXPECT_EQ(g.DisplayHeight(), m.height);
  // Closed first, so that DisplayOpen below tells whether the refused mode left anything open.
  g.EndGraphics();
  EXPECT_FALSE(g.OpenDisplay(m.width + 1, m.height, m.depth, 0)) << "no such mode";
  EXPECT_FALSE(g.DisplayOpen());
}

}  // namespace
