// Drawing helpers over the platform's 2D state: aligned text, colour with clamping, blend
// modes by name, and image drawing with per-frame budgets.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/graphics.h"

// The classes of the per-frame drawing budgets, DrawMax's and DrawCount's entries.
enum DrawClass : int { kMainSprites = 1, kGlowSprites = 2, kParticles = 3 };

// Per-frame drawing budgets by DrawClass.
struct DrawBudgets {
  int DrawMax[20] = {};
  int DrawCount[20] = {};
};

// Read-only: the calls below are the only way to change it.
extern const DrawBudgets& Draw;

// The most images of each class drawn in a frame (the engine test sizes them).
void SetDrawBudgets(int main, int glow, int particles);
// Runs `draw` with the main and glow classes unbudgeted, their counts from 0, and puts their
// budgets back after it.
void DrawUnbudgeted(const std::function<void()>& draw);
// No budgets and no counts, as in a fresh process.
void ResetDrawState();

// Which side or middle of a text stands at the point it is drawn at, across and down.
enum AlignX : int { kAlignLeft, kAlignCentre, kAlignRight };
enum AlignY : int { kAlignTop, kAlignMiddle, kAlignBottom };

// Draws `ftxt` in the current font.
void Text(int fx, int fy, const std::string& ftxt, AlignX fcx = kAlignLeft, AlignY fcy = kAlignTop);
// Text at `scale` of the current font, aligned as Text by its scaled size; leaves the draw
// scale at `scale`. Fonts are loaded at sizes scaled to the window, so a layout measures.
void ScaledText(int fx, int fy, const std::string& ftxt, float scale, AlignX fcx = kAlignLeft,
                AlignY fcy = kAlignTop);
// Scaled width and line height of `ftxt` in the current font, truncated.
int ScaledWidth(const std::string& ftxt, float scale);
int ScaledHeight(const std::string& ftxt, float scale);
// The scale, at most `most`, at which `ftxt` in the current font is at most `wide` wide.
float FitWidth(const std::string& ftxt, int wide, float most = 1);
// Scale; a left-out y scale equals the x scale.
void SetSize(float fxf, std::optional<float> fyf = std::nullopt);
void SetRot(float frf);
// Rotation 0, scale 1, white, alpha 1, alpha blending.
void ResetDraw();
// The blend mode of what is drawn next.
void Blend(platform::BlendMode mode);
// Colour clamped to 0..255; alpha (when given) clamped to 0..1, else left as it is.
void SetCol(float frf, float fgf, float fbf, std::optional<float> faf = std::nullopt);
// Image frame with its top-left corner at x, y, within budget class t.
void drawimg(int fi, int fxf, int fyf, int fn, int t);
// Image plus an additive glow pass of `fj` (or `fi` when 0) scaled by fsf at alpha x fbf.
void GlowImg(int fi, int fxf, int fyf, int fn, int fj, float fsf, float fbf);
void GlowImage(int fi, int fxf, int fyf, int fn, int fj, float fsf, float fbf);
// Clears the frame (fc = 1) and resets the budgets' counts.
void CLS3d(int fc);
int Limit(int fl, int fb, int ft);
float LimitF(float flf, float fbf, float ftf);
// True in a frame that slow-system mode skips (neither drawn nor shown).
bool SkippedFrame();
