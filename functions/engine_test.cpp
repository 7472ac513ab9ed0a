// The engine test: while the logos slide in over the title background, it draws ever more
// invisible sprites per frame until the frame rate drops, and sizes the per-frame drawing
// budgets from the highest count that still held the target.
#include "functions/engine_test.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "functions/assets.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/hooks.h"
#include "platform/platform.h"
#include "state/app.h"
#include "state/debug_log.h"
#include "state/random.h"
#include "state/settings.h"

namespace {

// The title background with both logos; `slide` runs from -1 (logos off screen) to 1
// (their final places).
void DrawBackdrop(float slide) {
  CLS3d(1);
  ResetDraw();
  DrawBackground();
  const float w = static_cast<float>(Display.JScrw), h = static_cast<float>(Display.JScrh);
  auto& gfx = platform::Gfx();
  SetSize(1.5f);
  gfx.DrawImage(Assets.logo, w * 0.3f * slide, h * 0.3f, 0);
  gfx.DrawImage(Assets.SiteLogo, w - w * 0.3f * slide, h - h * 0.3f, 0);
  SetSize(1);
}

// `count` sprites at random places and turns, black at alpha 0: invisible, but drawn in
// full by the renderer. They go straight to the graphics layer, past the budgets.
void DrawMeasuringSprites(int count, int fz) {
  auto& gfx = platform::Gfx();
  SetCol(0, 0, 0, 0);
  SetSize(static_cast<float>(fz));
  for (int i = 0; i < count; ++i) {
    gfx.SetRotation(static_cast<float>(Rand(1, 360)));
    const int x = Rand(1, Display.JScrw);
    const int y = Rand(1, Display.JScrh);
    gfx.DrawImage(Assets.CommonIcons, static_cast<float>(x), static_cast<float>(y), icons::kEngineSprite);
  }
}

// The median rate of eight frames with `sprites` measuring sprites each.
int TimedRate(int sprites, int fz) {
  int rates[kFramesPerCount];
  for (int fe = 0; fe < kFramesPerCount; ++fe) {
    DrawBackdrop(1);
    DrawMeasuringSprites(sprites, fz);
    fps(Pointer::kHidden);
    rates[fe] = 1000 / std::max(Frame.Frametook, 1);
  }
  return MedianRate(rates);
}

}  // namespace

int MedianRate(int (&rates)[kFramesPerCount]) {
  std::sort(std::begin(rates), std::end(rates));
  return (rates[kFramesPerCount / 2 - 1] + rates[kFramesPerCount / 2]) / 2;
}

bool JudgeEngineCount(int ff, int rate, int fa, int& ft) {
  if (ff <= 500) return false;
  if (rate >= fa - 2) ft = ff;
  return rate <= fa - 2;
}

void EngineBudgets(int ft, int fa) {
  int max[4] = {};
  max[kMainSprites] = static_cast<int>(ft * 0.4);
  max[kGlowSprites] = static_cast<int>(ft * 0.4);
  max[kParticles] = static_cast<int>(ft * 0.2);
  for (const std::string& line :
       {std::string(), std::string("Engine Test Results"), std::string(),
        "\tMaximum Sprites Allowed for " + std::to_string(fa) + " Frames Per Second",
        "\tMain sprites : " + std::to_string(max[kMainSprites]),
        "\tGlowy Sprites : " + std::to_string(max[kGlowSprites]),
        "\tParticles : " + std::to_string(max[kParticles]), std::string()}) {
    Debug(line);
  }
  if (max[kMainSprites] < 1000) {
    max[kMainSprites] = 1000;
    SetFrameRate(30);
    JudgeSlowSystem(true);
  }
  if (max[kGlowSprites] < 500) max[kGlowSprites] = 500;
  if (max[kParticles] < 250) max[kParticles] = 250;
  SetDrawBudgets(max[kMainSprites], max[kGlowSprites], max[kParticles]);
  if (App.UseFPS == 30) Debug("Settings Overwritten, Set to Default Lower Limits at 30fps.");
  Debug("");
  ShowDebugOverlay(false);
}

void AimFor(int fa, int fz) {
  ShowDebugOverlay(false);
  const int& slow = Settings.Options[kOptSlowSystem];
  // A verdict of an earlier test is no choice of the player's: the machine is measured
  // again at full rate (a busy moment then must not lock the mode in for good).
  const bool earlier_verdict = slow == 1 && !Settings.SlowSystemChosen;
  if (earlier_verdict) JudgeSlowSystem(false);
  if (slow == 1) fa = 30;
  SetFrameRate(fa);
  SetDrawBudgets(500, 500, 250);
  int ft = 0;
  Debug("Starting Engine Test");
  Debug("Aiming for " + std::to_string(fa) + "," + std::to_string(fz));

  // The intro: 30 frames in which the logos slide into place. The measuring sprites are
  // drawn from the start, so that their first use (building the shader, uploading the
  // texture) falls here and not into a timed frame.
  for (int ff = 500; ff <= 15000; ff += 500) {
    float slide = static_cast<float>(ff) / 500.0f / 15.0f - 1.0f;
    if (slide > 1) slide = 1;
    DrawBackdrop(slide);
    DrawMeasuringSprites(kWarmUpSprites, fz);
    fps(Pointer::kHidden);
  }

  // Eight frames per count, judged on the median of their rates: one stalled frame (the
  // machine busy for a moment) cannot decide the verdict, a machine that is too slow for
  // the count is slow in most of them.
  for (int ff = 500; ff <= 20000; ff += 500) {
    if (JudgeEngineCount(ff, TimedRate(ff + 1, fz), fa, ft)) break;
  }

  Debug("Test Complete");
  // Drawing the first count, 1000 sprites, takes a millisecond or two: when even that missed
  // the rate, the frames were slow for something else (the machine busy with other work,
  // the pacing wait's sleeps overrunning), and nothing was measured.
  if (ft == 0) {
    Debug("\tNo count measured: not even 1000 sprites held " + std::to_string(fa - 2) +
          " fps (machine busy); lower limits kept, slow-system mode left as it was");
    Debug("");
    if (earlier_verdict) JudgeSlowSystem(true);
    SetFrameRate(slow == 1 ? 30 : fa);
    SetDrawBudgets(1000, 500, 250);
    ShowDebugOverlay(false);
    return;
  }
  EngineBudgets(ft, fa);
  if (earlier_verdict && slow == 0) Debug("Slow-system mode off: this machine kept up now");
}
