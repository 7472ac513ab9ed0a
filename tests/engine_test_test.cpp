// The engine test: the verdict on each sprite count, the budgets and lower limits, and whole
// runs on machines made fast or slow through the headless clock.
#include "functions/engine_test.h"

#include <gtest/gtest.h>

#include "asset_fixture.h"
#include "functions/assets.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "state/app.h"
#include "state/settings.h"

namespace {

TEST(JudgeEngineCount, PassMarkIsTwoBelowTheTarget) {
  const struct {
    int ff, rate, fa;
    bool stops;
    int ft;  // ft afterwards, from 100
  } cases[] = {
      {500, 10, 60, false, 100},   // the warm-up count is never judged
      {500, 64, 60, false, 100},
      {1000, 64, 60, false, 1000},
      {6000, 59, 60, false, 6000},
      {6000, 58, 60, true, 6000},  // exactly the pass mark: recorded and the end
      {6000, 57, 60, true, 100},
      {20000, 64, 60, false, 20000},
      {3000, 28, 30, true, 3000},
      {3000, 29, 30, false, 3000},
  };
  for (const auto& c : cases) {
    int ft = 100;
    EXPECT_EQ(JudgeEngineCount(c.ff, c.rate, c.fa, ft), c.stops) << c.ff << " @" << c.rate;
    EXPECT_EQ(ft, c.ft) << c.ff << " @" << c.rate;
  }
}

class EngineTest : public asset_fixture::GameFolderTest {
 protected:
  bool Logged(const std::string& line) const {
    const auto lines = LogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(EngineTest, BudgetsAndLowerLimits) {
  const struct {
    int ft, fa, main, glow, particles, usefps, slow;
  } cases[] = {
      {20000, 60, 8000, 8000, 4000, 60, 0},
      {5500, 60, 2200, 2200, 1100, 60, 0},
      {6000, 60, 2400, 2400, 1200, 60, 0},
      {2500, 60, 1000, 1000, 500, 60, 0},
      {2000, 60, 1000, 800, 400, 30, 1},
      {1000, 60, 1000, 500, 250, 30, 1},
      {0, 60, 1000, 500, 250, 30, 1},
  };
  for (const auto& c : cases) {
    SetFrameRate(c.fa);
    SetOption(kOptSlowSystem, 0);
    ShowDebugOverlay(true);
    EngineBudgets(c.ft, c.fa);
    EXPECT_EQ(Draw.DrawMax[kMainSprites], c.main) << c.ft;
    EXPECT_EQ(Draw.DrawMax[kGlowSprites], c.glow) << c.ft;
    EXPECT_EQ(Draw.DrawMax[kParticles], c.particles) << c.ft;
    EXPECT_EQ(App.UseFPS, c.usefps) << c.ft;
    EXPECT_EQ(Settings.Options[kOptSlowSystem], c.slow) << c.ft;
    EXPECT_EQ(App.DebugMode, 0);
  }
  // The log shows the figures before the lower limits.
  EXPECT_TRUE(LogHasInOrder({"", "Engine Test Results", "",
                             "\tMaximum Sprites Allowed for 60 Frames Per Second",
                             "\tMain sprites : 800", "\tGlowy Sprites : 800",
                             "\tParticles : 400", "",
                             "Settings Overwritten, Set to Default Lower Limits at 30fps.", ""}));
}

TEST_F(EngineTest, FastMachineLogsNoOverwrite) {
  SetFrameRate(60);
  EngineBudgets(20000, 60);
  EXPECT_FALSE(Logged("Settings Overwritten, Set to Default Lower Limits at 30fps."));
}

// Whole runs. The measuring sprites are counted in each frame shown; a frame with `slow_at`
// sprites or more takes 30 ms longer, as on a machine that cannot draw that many.
class EngineRunTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    asset_fixture::WriteBytes(scratch + "icons.png", asset_fixture::PngBytes(256, 64));
    AssetState stand_ins;
    stand_ins.CommonIcons =
        platform::Gfx().LoadAnimImage(scratch + "icons.png", 16, 16, 0, 64, 1);
    UseStandIns(stand_ins);
    ASSERT_NE(Assets.CommonIcons, 0);
    platform::Gfx().OpenDisplay(800, 600, 0, 60);
  }

  void SlowFrom(int slow_at) {
    auto* g = hl.graphics;
    auto* sys = hl.system;
    g->on_flip = [this, g, sys, slow_at](int) {
      int sprites = 0;
      for (const auto& call : g->LastFrame()) {
        if (call.kind != platform::headless::DrawCall::kImage || call.image != Assets.CommonIcons)
          continue;
        ++sprites;
        if (sprites == 1) first_sprite = call;
      }
      most_sprites = std::max(most_sprites, sprites);
      if (sprites >= slow_at) sys->now_ms += 30;
    };
  }

  int most_sprites = 0;
  platform::headless::DrawCall first_sprite;
};

TEST_F(EngineRunTest, MachineThatDropsAt6000EndsWith5500) {
  SlowFrom(6001);
  AimFor(60, 2);
  EXPECT_EQ(Draw.DrawMax[kMainSprites], 2200);
  EXPECT_EQ(Draw.DrawMax[kGlowSprites], 2200);
  EXPECT_EQ(Draw.DrawMax[kParticles], 1100);
  EXPECT_EQ(App.UseFPS, 60);
  EXPECT_EQ(Settings.Options[kOptSlowSystem], 0);
  // 30 intro frames, then eight frames for each count from 500 to 6000.
  EXPECT_EQ(hl.graphics->flips, 30 + 8 * 12);
  EXPECT_EQ(most_sprites, 6001);
  // The sprites are drawn in full, invisible: black at alpha 0, at the scale asked for.
  EXPECT_EQ(first_sprite.frame, icons::kEngineSprite);
  EXPECT_EQ(first_sprite.state.alpha, 0);
  EXPECT_EQ(first_sprite.state.r + first_sprite.state.g + first_sprite.state.b, 0);
  EXPECT_EQ(first_sprite.state.scale_x, 2);
  EXPECT_TRUE(LogHasInOrder({"Starting Engine Test", "Aiming for 60,2", "Test Complete",
                             "Engine Test Results", "\tMain sprites : 2200"}));
}

TEST_F(EngineRunTest, MachineThatDropsAt2500GoesIntoSlowSystemMode) {
  SlowFrom(2501);
  AimFor(60, 2);
  EXPECT_EQ(Draw.DrawMax[kMainSprites], 1000);
  EXPECT_EQ(Draw.DrawMax[kGlowSprites], 800);
  EXPECT_EQ(Draw.DrawMax[kParticles], 400);
  EXPECT_EQ(App.UseFPS, 30);
  EXPECT_EQ(Settings.Options[kOptSlowSystem], 1);
  EXPECT_EQ(App.DebugMode, 0);
  EXPECT_TRUE(Logged("Settings Overwritten, Set to Default Lower Limits at 30fps."));
}

TEST_F(EngineRunTest, MachineThatKeepsUpPassesEveryCount) {
  SlowFrom(1 << 30);
  AimFor(60, 2);
  EXPECT_EQ(Draw.DrawMax[kMainSprites], 8000);
  EXPECT_EQ(Draw.DrawMax[kGlowSprites], 8000);
  EXPECT_EQ(Draw.DrawMax[kParticles], 4000);
  EXPECT_EQ(most_sprites, 20001);
  EXPECT_EQ(hl.graphics->flips, 30 + 8 * 40);
  EXPECT_FALSE(Logged("Settings Overwritten, Set to Default Lower Limits at 30fps."));
}

// Not even the first count, 1000 sprites (a millisecond or two of drawing), holds the rate:
// a machine busy with other work, every frame long whatever is drawn (20 ms, more than the
// pacing can make up for), or frames long from 1001 sprites on. Either way that measured
// the moment, not the drawing: the budgets take their lower limits, slow-system mode is
// not switched on and no "0 main sprites" is logged.
TEST_F(EngineRunTest, WhenNoCountHoldsTheRateNothingWasMeasured) {
  for (bool busy : {true, false}) {
    SetOption(kOptSlowSystem, 0);
    ResetFrame();
    StartFrameClock();
    auto* sys = hl.system;
    if (busy) {
      hl.graphics->on_flip = [sys](int) { sys->now_ms += 20; };
    } else {
      SlowFrom(1001);
    }
    AimFor(60, 2);
    EXPECT_EQ(Settings.Options[kOptSlowSystem], 0) << busy;
    EXPECT_EQ(App.UseFPS, 60) << busy;
    EXPECT_EQ(Draw.DrawMax[kMainSprites], 1000) << busy;
    EXPECT_EQ(Draw.DrawMax[kGlowSprites], 500) << busy;
    EXPECT_EQ(Draw.DrawMax[kParticles], 250) << busy;
    EXPECT_EQ(App.DebugMode, 0) << busy;
  }
  EXPECT_FALSE(Logged("\tMain sprites : 0"));
  EXPECT_FALSE(Logged("Settings Overwritten, Set to Default Lower Limits at 30fps."));
  EXPECT_TRUE(Logged("\tNo count measured: not even 1000 sprites held 58 fps (machine busy); "
                     "lower limits kept, slow-system mode left as it was"));
}

// Slow-system mode at the start of a test, by who set it and what the machine does now.
TEST_F(EngineRunTest, AnEarlierVerdictIsMeasuredAgainThePlayersChoiceStays) {
  enum Machine { kFast, kSlowAt2500, kBusy };
  const struct {
    bool chosen;
    Machine machine;
    int slow, usefps, main;
  } cases[] = {
      {false, kFast, 0, 60, 8000},       // the busy start's verdict ends
      {true, kFast, 1, 30, 8000},        // the player's choice stays, aiming for 30
      {false, kSlowAt2500, 1, 30, 1000}, // still slow: the verdict stands
      {false, kBusy, 1, 30, 1000},       // nothing measured: left as it was
  };
  for (const auto& c : cases) {
    SetOption(kOptSlowSystem, 1);
    SetSlowSystemChosen(c.chosen);
    ResetFrame();
    StartFrameClock();
    auto* sys = hl.system;
    if (c.machine == kBusy) {
      hl.graphics->on_flip = [sys](int) { sys->now_ms += 20; };
    } else {
      SlowFrom(c.machine == kFast ? 1 << 30 : 2501);
    }
    AimFor(60, 2);
    EXPECT_EQ(Settings.Options[kOptSlowSystem], c.slow) << c.chosen << c.machine;
    EXPECT_EQ(Settings.SlowSystemChosen, c.chosen) << c.chosen << c.machine;
    EXPECT_EQ(App.UseFPS, c.usefps) << c.chosen << c.machine;
    EXPECT_EQ(Draw.DrawMax[kMainSprites], c.main) << c.chosen << c.machine;
  }
}

// With the slow-system flag set the target is 30 and the lower limits always apply their
// log line, even on a machine that keeps up.
TEST_F(EngineRunTest, SlowSystemFlagAimsFor30) {
  SetOption(kOptSlowSystem, 1);
  SetSlowSystemChosen(true);
  SlowFrom(1 << 30);
  AimFor(60, 2);
  EXPECT_EQ(Draw.DrawMax[kMainSprites], 8000);
  EXPECT_EQ(App.UseFPS, 30);
  EXPECT_EQ(Settings.Options[kOptSlowSystem], 1);
  EXPECT_TRUE(LogHasInOrder({"Aiming for 30,2", "\tMaximum Sprites Allowed for 30 Frames Per Second",
                             "Settings Overwritten, Set to Default Lower Limits at 30fps."}));
}

}  // namespace

TEST(MedianRate, OneOrThreeStalledFramesDoNotMoveIt) {
  struct Case {
    int rates[kFramesPerCount];
    int median;
  } cases[] = {
      {{62, 62, 62, 62, 62, 62, 62, 62}, 62},
      {{62, 5, 62, 62, 62, 62, 62, 62}, 62},     // one long stall
      {{62, 5, 9, 62, 62, 62, 3, 62}, 62},       // three
      {{21, 21, 21, 21, 21, 21, 62, 62}, 21},    // a machine too slow for the count
      {{58, 57, 58, 57, 58, 57, 58, 57}, 57},
  };
  for (auto& c : cases) EXPECT_EQ(MedianRate(c.rates), c.median);
}

// A stall of 200 ms in one timed frame (the machine busy for a moment) no longer ends the
// test or switches on slow-system mode.
TEST_F(EngineRunTest, OneStalledFrameDoesNotDecide) {
  auto* sys = hl.system;
  hl.graphics->on_flip = [sys](int flips) {
    if (flips == 30 + 8 * 6) sys->now_ms += 200;  // the last timed frame of count 3000
  };
  AimFor(60, 2);
  EXPECT_EQ(Draw.DrawMax[kMainSprites], 8000);
  EXPECT_EQ(Settings.Options[kOptSlowSystem], 0);
  EXPECT_EQ(App.UseFPS, 60);
}
