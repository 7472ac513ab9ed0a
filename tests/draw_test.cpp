// Drawing helpers: alignment, clamping, scale, blend numbers, budgets and the glow pass.
#include "functions/draw.h"

#include <gtest/gtest.h>

#include "functions/frame.h"
#include "platform/image.h"
#include "state/settings.h"
#include "support/fixture.h"

namespace {

using platform::BlendMode;
using platform::Gfx;
using platform::headless::DrawCall;
using testing_support::HeadlessTest;

class Drawing : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    MakeGameTree(true);
    Gfx().OpenDisplay(800, 600, 0, 60);
    platform::Pixmap p;
    p.width = 16;
    p.height = 16;
    p.rgba.assign(16 * 16 * 4, 255);
    image = Gfx().CreateImageFromPixmap(p, 0);
    SetDrawBudgets(50000, 50000, 0);
  }
  const std::vector<DrawCall>& Calls() { return hl.graphics->Current(); }
  int image = 0;
};

TEST_F(Drawing, TextAlignmentUsesTheUnscaledSize) {
  Gfx().SetImageFont(Gfx().LoadFont(scratch + "Files/Common/SVBasicManual.ttf", 20, true));
  const std::string s = "Alignment";
  const int w = Gfx().TextWidth(s), h = Gfx().TextHeight(s);
  ASSERT_GT(w, 0);
  struct Case {
    AlignX cx;
    AlignY cy;
    float x, y;
  };
  const float left = static_cast<float>(100 - w / 2), top = static_cast<float>(50 - h / 2);
  // The last: codes that name no alignment draw at the point.
  const Case cases[] = {{kAlignLeft, kAlignTop, 100, 50},
                        {kAlignCentre, kAlignTop, left, 50},
                        {kAlignRight, kAlignTop, 100.0f - w, 50},
                        {kAlignCentre, kAlignBottom, left, 50.0f - h},
                        {kAlignLeft, kAlignMiddle, 100, top},
                        {static_cast<AlignX>(7), static_cast<AlignY>(-1), 100, 50}};
  for (const auto& c : cases) {
    Text(100, 50, s, c.cx, c.cy);
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls().back().x, c.x) << c.cx << "," << c.cy;
    EXPECT_EQ(Calls().back().y, c.y) << c.cx << "," << c.cy;
  }
}

TEST_F(Drawing, ColourAndAlphaAreClamped) {
  // An alpha that is neither 0 nor 1 shows whether the next call, which leaves alpha out, resets
  // it.
  SetCol(0, 0, 0, 0.25f);
  SetCol(300, -5, 128);
  int r, g, b;
  Gfx().GetColor(r, g, b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 128);
  EXPECT_FLOAT_EQ(Gfx().GetAlpha(), 0.25f);  // left out: unchanged
  SetCol(0, 0, 0, 1.5f);
  EXPECT_FLOAT_EQ(Gfx().GetAlpha(), 1);
  // Colour fractions are cut off, not rounded: 12.9 becomes 12.
  SetCol(12.9f, 0, 0, -2);
  Gfx().GetColor(r, g, b);
  EXPECT_EQ(r, 12);
  EXPECT_FLOAT_EQ(Gfx().GetAlpha(), 0);
}

TEST_F(Drawing, ScaleBlendAndReset) {
  float sx, sy;
  SetSize(2);
  Gfx().GetScale(sx, sy);
  EXPECT_EQ(sx, 2);
  EXPECT_EQ(sy, 2);
  SetSize(2, 0.5f);
  Gfx().GetScale(sx, sy);
  EXPECT_EQ(sy, 0.5f);

  for (BlendMode mode : {BlendMode::Solid, BlendMode::Alpha, BlendMode::Shade, BlendMode::Light}) {
    Blend(mode);
    EXPECT_EQ(Gfx().GetBlend(), mode) << static_cast<int>(mode);
  }

  // Scale and blend also still differ from their defaults after the steps above, so the reset has
  // to restore every value checked.
  SetRot(30);
  SetCol(1, 2, 3, 0.1f);
  ResetDraw();
  const auto& st = Gfx().State();
  EXPECT_EQ(st.rotation, 0);
  EXPECT_EQ(st.scale_x, 1);
  // 765 is 3 x 255, white in all three channels.
  EXPECT_EQ(st.r + st.g + st.b, 765);
  EXPECT_EQ(st.alpha, 1);
  EXPECT_EQ(st.blend, BlendMode::Alpha);
}

TEST_F(Drawing, ImagesTakeTopLeftPositions) {
  SetSize(1.5f);
  drawimg(image, 10, 10, 0, kMainSprites);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].x, 22);
  EXPECT_EQ(Calls()[0].y, 22);
}

TEST_F(Drawing, BudgetsDropDrawingsUntilTheNextClear) {
  SetDrawBudgets(3, 50000, 0);
  for (int i = 0; i < 5; ++i) drawimg(image, 0, 0, 0, kMainSprites);
  EXPECT_EQ(Calls().size(), 3u);
  EXPECT_EQ(Draw.DrawCount[kMainSprites], 3);
  CLS3d(1);
  EXPECT_EQ(Draw.DrawCount[kMainSprites], 0);
  drawimg(image, 0, 0, 0, kMainSprites);
  EXPECT_EQ(Calls().size(), 4u);
  drawimg(image, 0, 0, 0, 25);  // a class outside the table draws nothing
  EXPECT_EQ(Calls().size(), 4u);
}

TEST_F(Drawing, UnbudgetedDrawingPassesSpentBudgetsAndPutsThemBack) {
  SetDrawBudgets(2, 1, 7);
  for (int i = 0; i < 2; ++i) GlowImg(image, 0, 0, 0, 0, 1, 1);
  const size_t spent = Calls().size();
  DrawUnbudgeted([&] {
    for (int i = 0; i < 5; ++i) GlowImg(image, 0, 0, 0, 0, 1, 1);
  });
  EXPECT_EQ(Calls().size(), spent + 10);
  EXPECT_EQ(Draw.DrawMax[1], 2);
  EXPECT_EQ(Draw.DrawMax[2], 1);
  EXPECT_EQ(Draw.DrawMax[3], 7);
  EXPECT_EQ(Draw.DrawCount[1], 5);  // counted from 0 inside
  drawimg(image, 0, 0, 0, 1);
  EXPECT_EQ(Calls().size(), spent + 10);  // the budget holds again
}

TEST_F(Drawing, GlowPassHasItsOwnBudgetAndRestoresState) {
  SetSize(2);
  SetCol(255, 255, 255, 0.5f);
  Blend(BlendMode::Solid);
  SetDrawBudgets(0, 50000, 0);
  GlowImg(image, 0, 0, 0, 0, 1.1f, 0.8f);
  ASSERT_EQ(Calls().size(), 1u);  // main pass over budget, glow still drawn
  const DrawCall& glow = Calls()[0];
  EXPECT_EQ(glow.x, 16);  // centred where the main image would be
  EXPECT_FLOAT_EQ(glow.state.scale_x, 2.2f);
  EXPECT_FLOAT_EQ(glow.state.alpha, 0.4f);
  EXPECT_EQ(glow.state.blend, BlendMode::Light);
  const auto& st = Gfx().State();
  EXPECT_EQ(st.scale_x, 2);
  EXPECT_EQ(st.alpha, 0.5f);
  EXPECT_EQ(st.blend, BlendMode::Solid);
}

TEST_F(Drawing, SlowSystemModeSkipsEverySecondFrame) {
  SetOption(kOptSlowSystem, 1);
  AlternateFrame();  // the next frame is skipped
  drawimg(image, 0, 0, 0, kMainSprites);
  GlowImage(image, 0, 0, 0, 0, 1.1f, 0.8f);
  EXPECT_TRUE(Calls().empty());
  AlternateFrame();
  drawimg(image, 0, 0, 0, kMainSprites);
  EXPECT_EQ(Calls().size(), 1u);
}

}  // namespace
