// The options panel that slides down over any screen: display, audio driver, volumes,
// control bindings for four players and the joystick list.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "state/settings.h"

// A control of the panel as the pad's focus moves over them: its area, and whether left and
// right change its value (a slider, the resolution) rather than move the focus.
struct PanelStop {
  int x = 0, y = 0, w = 0, h = 0;
  bool adjusts = false;
};

// The panel's height, and its vertical offset when slid up: its whole height above the screen.
inline constexpr int kPanelHeight = 300;
inline constexpr int kPanelHidden = -kPanelHeight;

// The settings slots that change the display only at "Apply": window or full screen, the
// widescreen flag, the engine, the resolution and its size, frame skipping.
inline constexpr std::array<int, 7> kDisplaySlots = {
    kOptFullScreen, kOptWidescreen, kOptEngine, kOptResolution,
    kOptWidth,      kOptHeight,     kOptSlowSystem};

struct OptionsPanelState {
  int optin = kPanelHidden;  // vertical offset: kPanelHidden, 20 fully out; below -250 out of sight
  int mh1 = 0;       // left / right mouse hits of this frame; a control that uses one clears it
  int mh2 = 0;
  int pressed = 0;      // a left press that began on the panel is still held
  int applying = 0;     // Apply is reopening the display (its frames call the panel again)
  float textscale = 1;  // scale of the panel's texts in this frame
  // Used with a pad: the control with the focus (an index into the stops; -1 while the
  // mouse is used), the binding slot waiting for its new control (-1 none) and whether
  // everything has been let go since, and the controls of this frame and the one before.
  int focus = -1;
  int listening = -1;
  int listen_ready = 0;
  std::vector<PanelStop> stops, last_stops;
  // The display slots as they were when the panel opened (or at the last "Apply"), and
  // whether frame skipping was the player's choice then.
  std::array<int, kDisplaySlots.size()> applied{};
  bool applied_slow_chosen = false;
};

// Read-only: Option, and the controls it draws below, change it.
extern const OptionsPanelState& OptionsPanel;

// Animates, draws and handles the panel; called by the frame hook every frame, open or not.
void Option();

// A multiple-choice button for settings slot fn at panel position (fx, fy) with icon base
// frame fs and labels for the values 0 to 5 ("" = no such choice; "AUDIO" lists the audio
// drivers). A label's "|" splits it into two lines. Returns 1 while the pointer is over it.
int OptionButton(int fn, int fx, int fy, int fs, const std::string& ftxt1,
                 const std::string& ftxt2 = "", const std::string& ftxt3 = "",
                 const std::string& ftxt4 = "", const std::string& ftxt5 = "",
                 const std::string& ftxt6 = "");
// A slider for value fn (0 to 100) at screen position (fx, fy); returns the new value.
int OptionSlider(int fn, int fx, int fy, const std::string& txt);
// The binding button of control slot fv with its top-left corner at screen position (fa, fb).
void ControlButton(int fv, int fa, int fb);

// True while the panel owns the mouse: the pointer is over the panel, or a press that began
// on it is still held. Screens below ignore their clicks then.
bool PanelHasMouse();
// True while any of the panel can be seen (the title screen starts no game then).
bool PanelInSight();
// True until the panel has slid fully away, also while what is out is too little to see.
bool PanelOut();

// The panel opens: the display slots in use are remembered.
void KeepAppliedDisplay();
// The panel closes: display changes made on it since it opened, never applied, are put
// back, so that they neither stay in the settings nor reach the setup file.
void DropUnappliedDisplay();

// The panel hidden and idle, as at the start of a run (for tests).
void ResetOptionsPanelState();
