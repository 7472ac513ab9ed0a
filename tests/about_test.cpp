// The About tab's instructions: the picture of the tiles stands in the room it was given,
// between the lines above and below it, in a roomy panel and in a cramped one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "functions/assets.h"
#include "functions/draw.h"
#include "main/about.h"
#include "platform/headless/headless.h"
#include "support/fixture.h"

namespace {

using platform::headless::DrawCall;

class AboutPicture : public testing_support::HeadlessTest {};

struct Span {
  float left, top, right, bottom;
};

TEST_F(AboutPicture, StandsBetweenTheLinesInsideItsRoom) {
  MakeGameTree(true);
  OpenDisplayWithFonts();
  auto& g = platform::Gfx();
  AssetState stand_ins = Assets;
  stand_ins.BG = g.CreateImage(64, 64, 8, 0);
  stand_ins.Wah = g.CreateImage(64, 64, 3, 0);
  UseStandIns(stand_ins);
  SetDrawBudgets(50000, 50000, 0);
  StoreCredits();

  struct Case {
    const char* name;
    int left, wide, top, bottom;
  };
  const Case cases[] = {
      {"a small window's panel", 855, 395, 115, 945},
      {"a large window's panel", 1255, 315, 115, 885},
      {"a cramped room", 855, 200, 300, 700},
  };
  for (const Case& c : cases) {
    hl.graphics->Flip(0);
    DrawAbout(c.left, c.wide, c.top, c.bottom);
    const std::vector<DrawCall> calls = hl.graphics->Current();
    std::vector<Span> picture, lines;
    std::vector<int> tiles;
    bool figure = false;
    for (const DrawCall& d : calls) {
      if (d.kind == DrawCall::kText) {
        g.SetImageFont(d.state.font);
        lines.push_back({d.x, d.y, d.x + static_cast<float>(g.TextWidth(d.text)) * d.state.scale_x,
                         d.y + static_cast<float>(g.TextHeight(d.text)) * d.state.scale_y});
      } else if (d.kind == DrawCall::kImage) {
        const float w = d.w * d.state.scale_x / 2, h = d.h * d.state.scale_y / 2;
        picture.push_back({d.x - w, d.y - h, d.x + w, d.y + h});
        if (d.image == Assets.BG) tiles.push_back(d.frame + 1);
        figure = figure || d.image == Assets.Wah;
      } else if (d.kind == DrawCall::kRect) {
        picture.push_back({d.x, d.y, d.x + d.w, d.y + d.h});
      }
    }
    EXPECT_EQ(tiles, (std::vector<int>{3, 2, 1})) << c.name;
    EXPECT_TRUE(figure) << c.name;
    ASSERT_FALSE(lines.empty()) << c.name;
    float top = 1e9f, bottom = -1e9f;
    for (const Span& p : picture) {
      EXPECT_TRUE(p.left >= c.left - 1 && p.right <= c.left + c.wide + 1) << c.name;
      top = std::min(top, p.top);
      bottom = std::max(bottom, p.bottom);
    }
    EXPECT_GE(top, c.top - 1.0f) << c.name;
    EXPECT_LE(bottom, c.bottom + 1.0f) << c.name;
    int above = 0, below = 0;
    for (const Span& l : lines) {
      EXPECT_TRUE(l.bottom <= top + 1 || l.top >= bottom - 1)
          << c.name << ": a line at " << l.top << " to " << l.bottom << " crosses the picture at "
          << top << " to " << bottom;
      EXPECT_LE(l.bottom, c.bottom + 1.0f) << c.name;
      (l.bottom <= top + 1 ? above : below) += 1;
    }
    EXPECT_GT(above, 0) << c.name;
    EXPECT_GT(below, 0) << c.name;
  }
}

}  // namespace
