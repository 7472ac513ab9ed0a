// The title screen's backdrop: its tint, easing toward the tab's, and the diagonal bands.
#pragma once

// The title's boxes (the side panel and its tab bar) once they stand still; width 0: none.
struct PanelBox {
  int left = 0, wide = 0;
  bool operator==(const PanelBox&) const = default;
};

// Eases the tint one step and draws the backdrop, with `panel` in it.
void DrawBackdrop(const PanelBox& panel);
// The tint the backdrop eases toward from now on.
void SetAim(float r, float g, float b);
// The first tint and no picture, as at the start of a run.
void ResetBackdrop();
