// Drawing helpers: a thin layer over the platform's drawing state with per-frame budgets.
#include "functions/draw.h"

#include <algorithm>
#include <climits>

#include "functions/frame.h"
#include "platform/platform.h"
#include "state/settings.h"

using platform::BlendMode;
using platform::Gfx;

namespace {
DrawBudgets Budgets;
}  // namespace

const DrawBudgets& Draw = Budgets;

void SetDrawBudgets(int main, int glow, int particles) {
  Budgets.DrawMax[kMainSprites] = main;
  Budgets.DrawMax[kGlowSprites] = glow;
  Budgets.DrawMax[kParticles] = particles;
}

void DrawUnbudgeted(const std::function<void()>& draw) {
  const int main = Budgets.DrawMax[kMainSprites], glow = Budgets.DrawMax[kGlowSprites];
  Budgets.DrawCount[kMainSprites] = Budgets.DrawCount[kGlowSprites] = 0;
  Budgets.DrawMax[kMainSprites] = Budgets.DrawMax[kGlowSprites] = INT_MAX;
  draw();
  Budgets.DrawMax[kMainSprites] = main;
  Budgets.DrawMax[kGlowSprites] = glow;
}

void ResetDrawState() {
  Budgets = DrawBudgets{};
}

bool SkippedFrame() {
  return Settings.Options[kOptSlowSystem] == 1 && Frame.SkipDraw == 1;
}

void Text(int fx, int fy, const std::string& ftxt, AlignX fcx, AlignY fcy) {
  auto& g = Gfx();
  if (fcx == kAlignCentre) fx -= g.TextWidth(ftxt) / 2;
  if (fcx == kAlignRight) fx -= g.TextWidth(ftxt);
  if (fcy == kAlignMiddle) fy -= g.TextHeight(ftxt) / 2;
  if (fcy == kAlignBottom) fy -= g.TextHeight(ftxt);
  g.DrawText(ftxt, static_cast<float>(fx), static_cast<float>(fy));
}

int ScaledWidth(const std::string& ftxt, float scale) {
  return static_cast<int>(static_cast<float>(Gfx().TextWidth(ftxt)) * scale);
}

int ScaledHeight(const std::string& ftxt, float scale) {
  return static_cast<int>(static_cast<float>(Gfx().TextHeight(ftxt)) * scale);
}

void ScaledText(int fx, int fy, const std::string& ftxt, float scale, AlignX fcx, AlignY fcy) {
  if (fcx == kAlignCentre) fx -= ScaledWidth(ftxt, scale) / 2;
  if (fcx == kAlignRight) fx -= ScaledWidth(ftxt, scale);
  if (fcy == kAlignMiddle) fy -= ScaledHeight(ftxt, scale) / 2;
  if (fcy == kAlignBottom) fy -= ScaledHeight(ftxt, scale);
  SetSize(scale);
  Gfx().DrawText(ftxt, static_cast<float>(fx), static_cast<float>(fy));
}

float FitWidth(const std::string& ftxt, int wide, float most) {
  const int w = Gfx().TextWidth(ftxt);
  // Empty text has no width to divide by. Otherwise, text 400 wide in a space of 200 gets 0.5, if
  // `most` allows it.
  if (w <= 0) return most;
  return std::min(most, static_cast<float>(wide) / static_cast<float>(w));
}

void SetSize(float fxf, std::optional<float> fyf) {
  Gfx().SetScale(fxf, fyf.value_or(fxf));
}

void SetRot(float frf) {
  Gfx().SetRotation(frf);
}

void ResetDraw() {
  auto& g = Gfx();
  g.SetRotation(0);
  g.SetScale(1, 1);
  g.SetColor(255, 255, 255);
  g.SetAlpha(1);
  Blend(BlendMode::Alpha);
}

void Blend(BlendMode mode) {
  Gfx().SetBlend(mode);
}

void SetCol(float frf, float fgf, float fbf, std::optional<float> faf) {
  auto& g = Gfx();
  g.SetColor(static_cast<int>(LimitF(frf, 0, 255)), static_cast<int>(LimitF(fgf, 0, 255)),
             static_cast<int>(LimitF(fbf, 0, 255)));
  // Without an alpha argument the current alpha stays in force.
  if (faf) g.SetAlpha(LimitF(*faf, 0, 1));
}

namespace {

// Draws frame `fn` of `fi` with its top-left at x, y (the image's handle is its centre),
// counting against budget class t.
void BudgetedImage(int fi, float x, float y, int fn, int t, float sx, float sy) {
  if (t < 0 || t >= 20 || Budgets.DrawCount[t] >= Budgets.DrawMax[t]) return;
  ++Budgets.DrawCount[t];
  auto& g = Gfx();
  g.DrawImage(fi, x + g.ImageWidth(fi) * sx / 2, y + g.ImageHeight(fi) * sy / 2, fn);
}

}  // namespace

void drawimg(int fi, int fxf, int fyf, int fn, int t) {
  if (SkippedFrame()) return;
  float sx, sy;
  Gfx().GetScale(sx, sy);
  BudgetedImage(fi, static_cast<float>(fxf), static_cast<float>(fyf), fn, t, sx, sy);
}

void GlowImg(int fi, int fxf, int fyf, int fn, int fj, float fsf, float fbf) {
  if (SkippedFrame()) return;
  auto& g = Gfx();
  float sx, sy;
  g.GetScale(sx, sy);
  const float alpha = g.GetAlpha();
  const BlendMode blend = g.GetBlend();

  BudgetedImage(fi, static_cast<float>(fxf), static_cast<float>(fyf), fn, kMainSprites, sx, sy);

  g.SetScale(sx * fsf, sy * fsf);
  g.SetAlpha(alpha * fbf);
  Blend(BlendMode::Light);
  // The glow shares the main image's centre, so it grows evenly around it.
  if (Budgets.DrawCount[kGlowSprites] < Budgets.DrawMax[kGlowSprites]) {
    ++Budgets.DrawCount[kGlowSprites];
    g.DrawImage(fj != 0 ? fj : fi, fxf + g.ImageWidth(fi) * sx / 2,
                fyf + g.ImageHeight(fi) * sy / 2, fn);
  }

  g.SetScale(sx, sy);
  g.SetAlpha(alpha);
  g.SetBlend(blend);
}

void GlowImage(int fi, int fxf, int fyf, int fn, int fj, float fsf, float fbf) {
  GlowImg(fi, fxf, fyf, fn, fj, fsf, fbf);
}

void CLS3d(int fc) {
  if (fc == 1) Gfx().Cls();
  for (int n = 1; n <= 10; ++n) Budgets.DrawCount[n] = 0;
}

int Limit(int fl, int fb, int ft) {
  // The lower bound is tested last, so it wins if the bounds cross: Limit(5, 10, 3) gives 10.
  if (fl > ft) fl = ft;
  if (fl < fb) fl = fb;
  return fl;
}

float LimitF(float flf, float fbf, float ftf) {
  if (flf != flf) return fbf;  // NaN would survive both tests
  if (flf > ftf) flf = ftf;
  if (flf < fbf) flf = fbf;
  return flf;
}
