// The title screen's backdrop: the tinted diagonal bands and, once it stands still, the side
// panel's boxes, rasterised into one picture of the window's size.
#include "main/backdrop.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "functions/display.h"
#include "functions/draw.h"
#include "main/shell.h"
#include "platform/graphics.h"
#include "platform/platform.h"

namespace {

// The backdrop (the bands, and the panel's boxes once they stand still), kept as a
// picture of the window's size and drawn pixel for pixel: one opaque quad filled once,
// where a hundred overlapping diagonal stripes and two blended boxes cost the software
// rasteriser about twice the screen. The pixels are rewritten only when the tint, the
// boxes or the display change.
struct Backdrop {
  int image = 0;
  int generation = -1;  // display the image and `band` belong to
  int w = 0, h = 0;
  std::vector<uint8_t> band;  // per window pixel: the stripe seen there (0 none)
  platform::Pixmap pixels;
  float r = -1, g = -1, b = -1;  // what `pixels` show
  PanelBox panel;
};
Backdrop Layer;

// Background tint of the title screen and the tint it eases toward.
struct TitleTint {
  float GradR = 1, GradG = 0, GradB = 0.2f;
  float AimGradR = 1, AimGradG = 0, AimGradB = 0.2f;
};
TitleTint Tint;

// Stripe k (from 1) is drawn k-th, turned -45 degrees about (-100, 30 (k - 1)), 30 units
// thick: it covers 30 (k - 1) - 100 <= x + y <= 30 (k - 1) - 100 + 30 sqrt 2 and later
// stripes lie over it. Each window pixel shows the last stripe over its centre.
void MapBands(platform::Graphics& g) {
  Layer.w = g.DisplayWidth();
  Layer.h = g.DisplayHeight();
  Layer.generation = g.DisplayGeneration();
  Layer.image = g.CreateImage(Layer.w, Layer.h, 1, 0);
  const int stripes = Display.JScrh / 10 + 1;
  const double sx = static_cast<double>(Display.JScrw) / Layer.w;
  const double sy = static_cast<double>(Display.JScrh) / Layer.h;
  Layer.band.assign(static_cast<size_t>(Layer.w) * Layer.h, 0);
  for (int y = 0; y < Layer.h; ++y) {
    for (int x = 0; x < Layer.w; ++x) {
      const double along = (x + 0.5) * sx + (y + 0.5) * sy + 100;
      int k = static_cast<int>(along / 30) + 1;
      if (k > stripes) k = along <= 30 * (stripes - 1) + 30 * std::sqrt(2.0) ? stripes : 0;
      Layer.band[static_cast<size_t>(y) * Layer.w + x] = static_cast<uint8_t>(k);
    }
  }
  Layer.r = -1;
}

// A box of grey `c` at `alpha` (0 to 255) over the pixels whose centres lie in the virtual
// rectangle, blended as the renderer blends.
void BlendBox(const PanelBox& box, int top, int height, int c, int alpha) {
  const double sx = static_cast<double>(Display.JScrw) / Layer.w;
  const double sy = static_cast<double>(Display.JScrh) / Layer.h;
  for (int y = 0; y < Layer.h; ++y) {
    const double vy = (y + 0.5) * sy;
    if (vy < top || vy >= top + height) continue;
    for (int x = 0; x < Layer.w; ++x) {
      const double vx = (x + 0.5) * sx;
      if (vx < box.left || vx >= box.left + box.wide) continue;
      uint8_t* p = Layer.pixels.Pixel(x, y);
      for (int i = 0; i < 3; ++i) {
        p[i] = static_cast<uint8_t>((c * alpha + p[i] * (255 - alpha) + 127) / 255);
      }
    }
  }
}

void PaintBackdrop(platform::Graphics& g, const PanelBox& panel) {
  uint8_t colour[256][4] = {};
  for (int k = 1; k < 256; ++k) {
    // As SetCol truncates the tinted components.
    colour[k][0] = static_cast<uint8_t>(LimitF((25 + k) * Tint.GradR, 0, 255));
    colour[k][1] = static_cast<uint8_t>(LimitF((25 + k) * Tint.GradG, 0, 255));
    colour[k][2] = static_cast<uint8_t>(LimitF((25 + k) * Tint.GradB, 0, 255));
  }
  for (auto& c : colour) c[3] = 255;
  platform::Pixmap& px = Layer.pixels;
  px.width = Layer.w;
  px.height = Layer.h;
  px.rgba.resize(Layer.band.size() * 4);
  for (size_t i = 0; i < Layer.band.size(); ++i) {
    std::memcpy(&px.rgba[i * 4], colour[Layer.band[i]], 4);
  }
  if (panel.wide > 0) {
    // The boxes FrontEnd draws while they slide: black at alpha 0.5, white at 0.3.
    BlendBox(panel, 5, Display.JScrh - 10, 0, 128);
    BlendBox(panel, 5, 35, 255, 77);
  }
  g.WriteImage(Layer.image, px);
  Layer.r = Tint.GradR;
  Layer.g = Tint.GradG;
  Layer.b = Tint.GradB;
  Layer.panel = panel;
}

void EaseTint() {
  auto ease = [](float& tint, float aim) { tint = tint - (tint - aim) / 16; };
  ease(Tint.GradR, Tint.AimGradR);
  ease(Tint.GradG, Tint.AimGradG);
  ease(Tint.GradB, Tint.AimGradB);
  auto snap = [](float& tint, float aim) {
    if (std::abs(tint - aim) < 0.005f) tint = aim;
  };
  snap(Tint.GradR, Tint.AimGradR);
  snap(Tint.GradG, Tint.AimGradG);
  snap(Tint.GradB, Tint.AimGradB);
}

}  // namespace

void DrawBackdrop(const PanelBox& panel) {
  ResetDraw();
  EaseTint();
  auto& g = platform::Gfx();
  if (Layer.generation != g.DisplayGeneration() || Layer.w != g.DisplayWidth() ||
      Layer.h != g.DisplayHeight()) {
    MapBands(g);
  }
  if (Layer.r != Tint.GradR || Layer.g != Tint.GradG || Layer.b != Tint.GradB ||
      !(Layer.panel == panel)) {
    PaintBackdrop(g, panel);
  }
  Blend(platform::BlendMode::Solid);
  SetSize(static_cast<float>(Display.JScrw) / Layer.w, static_cast<float>(Display.JScrh) / Layer.h);
  g.DrawImage(Layer.image, Display.JScrw / 2.0f, Display.JScrh / 2.0f, 0);
  ResetDraw();
}

void AddGradient() {
  DrawBackdrop(PanelBox{});
}

void SetAim(float r, float g, float b) {
  Tint.AimGradR = r;
  Tint.AimGradG = g;
  Tint.AimGradB = b;
}

void ResetBackdrop() {
  Layer = Backdrop{};
  Tint = TitleTint{};
}
