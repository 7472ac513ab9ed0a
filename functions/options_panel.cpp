// The options panel: an opaque panel that slides down over the top of any screen. It edits
// the settings slots and the control table in place; display changes take effect at "Apply"
// (and are dropped when the panel closes without it), volumes at once, the audio driver at
// the next start.
#include "functions/options_panel.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include "functions/assets.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/input_map.h"
#include "functions/pad_menu.h"
#include "functions/setup_file.h"
#include "functions/sound.h"
#include "platform/engines.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "state/app.h"
#include "state/settings.h"

namespace {

OptionsPanelState Panel;

// The button label of engine `number`, empty past the last engine.
std::string EngineLabel(int number) {
  const platform::EngineRow* e = platform::FindEngine(number);
  return e ? e->label : "";
}

constexpr int kSlideStep = 32;
constexpr int kPanelGrey = 50;  // the panel's body
constexpr int kShadow = 6;      // the band below the panel's edge that its shade darkens

const int* Opt() {
  return Settings.Options;
}

// The layout is made for font entry 2 at its nominal 16 pixels. Windows below 900 pixels
// load the fonts larger; the panel draws its texts back at that size so that its lines and
// labels do not run into each other.
float PanelTextScale() {
  const int size = PlanFonts(Display.MyScrw).Font[kFontMain16].size;
  return size > 16 ? 16.0f / static_cast<float>(size) : 1.0f;
}

// Text at `scale`, the panel's by default.
void PanelText(int x, int y, const std::string& text, AlignX cx = kAlignLeft, AlignY cy = kAlignTop,
               float scale = OptionsPanel.textscale) {
  ScaledText(x, y, text, scale, cx, cy);
}

// The first and second line of a label ("first|second").
std::string Line(const std::string& label, int n) {
  const size_t bar = label.find('|');
  if (bar == std::string::npos) return n == 1 ? label : std::string();
  return n == 1 ? label.substr(0, bar) : label.substr(bar + 1);
}

// A control's area: it has the pointer over it, or, while a pad is used, the focus. Each
// call adds the area to the frame's stops, in drawing order, for the focus to move over.
bool Over(int x, int y, int w, int h, bool adjusts = false) {
  auto& stops = Panel.stops;
  stops.push_back({x, y, w, h, adjusts});
  if (OptionsPanel.focus >= 0) return OptionsPanel.focus == static_cast<int>(stops.size()) - 1;
  return Mousein(x, y, w, h) == 1;
}

// The pointer is over an area that is no stop of its own; never while a pad is used.
bool PointerIn(int x, int y, int w, int h) {
  return OptionsPanel.focus < 0 && Mousein(x, y, w, h) == 1;
}

// Left and right on the focused control that takes them: -1, 0 or 1.
int PadStep() {
  if (OptionsPanel.focus < 0) return 0;
  return (PadPressed(PadMenu::kRight) ? 1 : 0) - (PadPressed(PadMenu::kLeft) ? 1 : 0);
}

// The stop nearest to `from` in the direction pressed, among those wholly beyond its edge
// on that side, favouring those straight ahead; `from` itself when there is none.
int Nearest(const std::vector<PanelStop>& stops, int from, PadMenu dir) {
  const PanelStop& f = stops[from];
  const bool across = dir == PadMenu::kLeft || dir == PadMenu::kRight;
  int best = from;
  int best_score = INT_MAX;
  for (int i = 0; i < static_cast<int>(stops.size()); ++i) {
    const PanelStop& c = stops[i];
    int gap = 0;
    switch (dir) {
      case PadMenu::kRight: gap = c.x - (f.x + f.w); break;
      case PadMenu::kLeft: gap = f.x - (c.x + c.w); break;
      case PadMenu::kDown: gap = c.y - (f.y + f.h); break;
      default: gap = f.y - (c.y + c.h); break;
    }
    const int aside = across ? std::abs((c.y + c.h / 2) - (f.y + f.h / 2))
                             : std::abs((c.x + c.w / 2) - (f.x + f.w / 2));
    if (i == from || gap < 0) continue;
    const int score = gap + 2 * aside;
    if (score < best_score) {
      best_score = score;
      best = i;
    }
  }
  return best;
}

// The pad's part of a frame: moving the focus, picking (as a click on the focused control)
// and going back (closing the panel). A pad press starts the focus; the mouse moving ends it.
void PadFocus() {
  auto& p = Panel;
  if (Frame.mx != Frame.wx || Frame.my != Frame.wy) p.focus = -1;
  if (p.listening >= 0 || p.optin < 0) return;
  if (PadPressed(PadMenu::kBack)) {
    CloseOptionScreen();
    SaveIni();
    p.focus = -1;
    return;
  }
  const int count = static_cast<int>(p.last_stops.size());
  if (count == 0) return;
  if (p.focus < 0) {
    if (AnyPadPressed()) p.focus = 0;
    return;
  }
  p.focus = std::min(p.focus, count - 1);
  if (PadPressed(PadMenu::kPick)) p.mh1 = 1;
  for (PadMenu dir : {PadMenu::kUp, PadMenu::kDown, PadMenu::kLeft, PadMenu::kRight}) {
    const bool sideways = dir == PadMenu::kLeft || dir == PadMenu::kRight;
    if (PadPressed(dir) && !(sideways && p.last_stops[p.focus].adjusts))
      p.focus = Nearest(p.last_stops, p.focus, dir);
  }
}

void DrawFocus() {
  const auto& p = Panel;
  if (p.focus < 0 || p.focus >= static_cast<int>(p.stops.size())) return;
  const PanelStop& s = p.stops[p.focus];
  auto& g = platform::Gfx();
  Blend(platform::BlendMode::Alpha);
  SetSize(1);
  SetCol(255, 255, 80, 1);
  const float x = static_cast<float>(s.x - 3), y = static_cast<float>(s.y - 3);
  const float w = static_cast<float>(s.w + 6), h = static_cast<float>(s.h + 6);
  g.DrawRect(x, y, w, 2);
  g.DrawRect(x, y + h - 2, w, 2);
  g.DrawRect(x, y, 2, h);
  g.DrawRect(x + w - 2, y, 2, h);
}

// Codes a binding may take: keys that `key` can read as held and the joystick controls.
// Tab (the panel's own key) and codes 1 to 8 never are, and a binding that can never be
// held would lose the control.
bool Bindable(int code) {
  return (code > vk::Tab && code < vk::Last) || (code >= kFirstJoyCode && code < kEndJoyCode);
}

// A captured code becomes the binding; Backspace clears it; other codes change nothing.
void Rebind(int slot, int code) {
  if (Bindable(code)) SetControl(slot, code);
  if (code == vk::Backspace) SetControl(slot, 0);
}

void FlipJoysticks(int x, int& y) {
  auto& in = platform::In();
  for (int n = 1; n <= Sticks.StickCount; ++n) {
    if (Sticks.StickIn[n] == 0) continue;  // pulled out
    const float alpha = Sticks.StickOn[n] == 0 ? 0.2f : 1.0f;
    if (in.JoyDown(0, n - 1))
      SetCol(255, 255, 80, alpha);
    else
      SetCol(80, 255, 80, alpha);
    const std::string& name = Sticks.Stick[n];
    if (Over(x, y, ScaledWidth(name, OptionsPanel.textscale), 14) && OptionsPanel.mh1 > 0) {
      Panel.mh1 = 0;
      FlipStick(n);
    }
    PanelText(x, y, name);
    y += 15;
  }
}

void Background() {
  auto& g = platform::Gfx();
  const int optin = OptionsPanel.optin;
  const float w = static_cast<float>(Display.JScrw);
  Blend(platform::BlendMode::Shade);
  SetCol(40, 40, 40, 0.8f);
  g.DrawRect(0, 0, w, static_cast<float>(optin + kPanelHeight + kShadow));
  // Opaque: even a faint ghost of the screen below (the status line, the title's bright
  // hints) reads as a second text behind the panel's labels.
  Blend(platform::BlendMode::Alpha);
  SetCol(kPanelGrey, kPanelGrey, kPanelGrey, 1);
  g.DrawRect(0, 0, w, static_cast<float>(optin + kPanelHeight - 2));
  SetCol(180, 255, 180, 1);
  g.DrawRect(0, static_cast<float>(optin + kPanelHeight - 2), w, 2);
}

// One step through the resolution list, wrapping at both ends; an index outside the list
// (a list that shrank since) counts as its far end.
void StepResolution(int dir) {
  const int most = Display.MostResses;
  if (most < 1) return;
  int index = Opt()[kOptResolution];
  if (dir > 0)
    index = (index < 1 || index >= most) ? 1 : index + 1;
  else
    index = (index <= 1 || index > most) ? most : index - 1;
  SetOption(kOptResolution, index);
  SetOption(kOptWidth, Display.ResolutionW[index]);
  SetOption(kOptHeight, Display.ResolutionH[index]);
}

void QualityHint() {
  const int h = Opt()[kOptHeight];
  const int optin = OptionsPanel.optin;
  if (h < 900) {
    SetCol(255, 180, 80);
    PanelText(80, optin + 128, "Small (Bit blurry)");
  } else if (h <= 960) {
    SetCol(255, 255, 80);
    PanelText(80, optin + 128, "Native (Crisp, Clear)");
  } else {
    SetCol(180, 255, 80);
    PanelText(80, optin + 128, "Bigger! (High-Definition!)");
  }
  SetCol(80, 255, 80);
}

void ApplyButton() {
  auto& g = platform::Gfx();
  const int optin = OptionsPanel.optin;
  const int w = ScaledWidth("Apply", OptionsPanel.textscale) + 4;
  const int h = ScaledHeight("Apply", OptionsPanel.textscale) + 4;
  if (Over(18, optin + 258, w, h)) {
    SetCol(0, 120, 0, 0.5f);
    g.DrawRect(18, static_cast<float>(optin + 258), static_cast<float>(w), static_cast<float>(h));
    if (OptionsPanel.mh1 > 0 && OptionsPanel.applying == 0) {
      Panel.mh1 = 0;
      KeepAppliedDisplay();  // what is applied now is kept when the panel closes
      CloseOptionScreen();
      SaveIni();
      // The engine test inside ChangeRes draws frames, and with them this panel; a second
      // click on Apply meanwhile must not reopen the display from inside the first.
      Panel.applying = 1;
      ChangeRes();
      Panel.applying = 0;
      // The reload replaced every font handle.
      g.SetImageFont(Assets.Font[kFontMain16]);
    }
  }
  SetCol(80, 255, 80, 1);
  PanelText(20, optin + 260, "Apply");
}

void GraphicsColumn() {
  const int optin = OptionsPanel.optin;
  auto& in = platform::In();
  SetCol(80, 255, 80);
  PanelText(20, optin + 4, "Graphics");
  OptionButton(kOptFullScreen, 20, 30, icons::kWindow, "Windowed", "Fullscreen");

  const bool over_resolution =
      OptionButton(kOptWidescreen, 20, 70, icons::kResolution, "Resolution") == 1 ||
      PointerIn(20, optin + 70, 200, 70);
  Panel.stops.back().adjusts = true;
  // Hits are taken every frame, so presses made while the pointer was elsewhere (walking
  // with the arrows, say) never step the list later.
  const int next = in.KeyHit(vk::Right) + in.KeyHit(vk::Up);
  const int previous = in.KeyHit(vk::Left) + in.KeyHit(vk::Down);
  if (over_resolution) {
    const int pad = PadStep();
    if (next > 0 || OptionsPanel.mh1 > 0 || pad > 0) StepResolution(1);
    if (previous > 0 || OptionsPanel.mh2 > 0 || pad < 0) StepResolution(-1);
  }

  PanelText(20, optin + 108,
            std::to_string(Opt()[kOptWidth]) + "x" + std::to_string(Opt()[kOptHeight]));
  QualityHint();
  const int slow = Opt()[kOptSlowSystem];
  OptionButton(kOptSlowSystem, 20, 146, icons::kChoice, "Draw all Frames|Decent System",
               "Frameskip|Slow System");
  if (Opt()[kOptSlowSystem] != slow) SetSlowSystemChosen(true);
  // Our engines by what they are; the setup file keeps their old names (platform/engines.h).
  OptionButton(kOptEngine, 20, 184, icons::kChoice, EngineLabel(0), EngineLabel(1), EngineLabel(2),
               EngineLabel(3), EngineLabel(4), EngineLabel(5));
  // Off acts at once, as the volumes do: the ghost's figure goes or comes in the next frame.
  // Which ghost races is taken when a game starts.
  OptionButton(kOptGhost, 20, 220, icons::kChoice, "Ghost|Own Best", "Ghost Off",
               "Ghost|Day's Leader");
  ApplyButton();
}

void ControlsColumns() {
  if (MouseInput != 0) return;
  int x = 250;
  int y = OptionsPanel.optin + 10;
  for (int p = 1; p <= AvailablePlayers && p <= 4; ++p) {
    const int b = (p - 1) * kSlotsPerPlayer;
    SetCol(80, 255, 80);
    ControlButton(b + kSlotUp, x + 50, y);
    ControlButton(b + kSlotLeft, x, y + 50);
    ControlButton(b + kSlotRight, x + 100, y + 50);
    ControlButton(b + kSlotDown, x + 50, y + 50);
    SetCol(255, 255, 80);
    ControlButton(b + kSlotButton4, x + 190, y);
    SetCol(80, 80, 255);
    ControlButton(b + kSlotButton3, x + 155, y + 30);
    SetCol(255, 80, 80);
    ControlButton(b + kSlotButton2, x + 225, y + 30);
    SetCol(80, 255, 80);
    ControlButton(b + kSlotAction, x + 190, y + 60);
    y += 150;
    if (p == 2) {
      y = OptionsPanel.optin + 10;
      x += 400;
    }
  }
}

// A volume below 6 snaps to 0 and one above 94 to 100, so both ends are easy to hit.
int Snap(int volume) {
  if (volume < 6) return 0;
  if (volume > 94) return 100;
  return volume;
}

void AudioColumn() {
  const int x = Display.JScrw - 280;
  int y = OptionsPanel.optin + 10;
  OptionButton(kOptAudioDriver, x, 20, icons::kAudioDriver, "AUDIO");
  SetCol(255, 180, 180);
  PanelText(x, y + 40, "Changes require a Restart");

  const int* opt = Opt();
  const int before[3] = {opt[kOptMasterVolume], opt[kOptSoundVolume], opt[kOptMusicVolume]};
  y += 60;
  SetOption(kOptMasterVolume, Snap(OptionSlider(opt[kOptMasterVolume], x, y, "Master Volume")));
  y += 50;
  SetOption(kOptSoundVolume, Snap(OptionSlider(opt[kOptSoundVolume], x, y, "Sounds")));
  y += 50;
  SetOption(kOptMusicVolume, Snap(OptionSlider(opt[kOptMusicVolume], x, y, "Music")));
  if (before[0] != opt[kOptMasterVolume] || before[1] != opt[kOptSoundVolume] ||
      before[2] != opt[kOptMusicVolume])
    ApplyVolumes();

  y += 60;
  FlipJoysticks(x, y);
}

// Follows a press that began on the panel until the button is let go.
void TrackPress() {
  auto& in = platform::In();
  if (!in.MouseDown(platform::kMouseLeft))
    Panel.pressed = 0;
  else if (OptionsPanel.mh1 > 0 && PanelHasMouse())
    Panel.pressed = 1;
}

}  // namespace

const OptionsPanelState& OptionsPanel = Panel;

bool PanelHasMouse() {
  if (OptionsPanel.pressed == 1) return true;
  return OptionsPanel.optin > kPanelHidden && Frame.my < OptionsPanel.optin + kPanelHeight;
}

bool PanelInSight() {
  return OptionsPanel.optin >= -250;
}

bool PanelOut() {
  return OptionsPanel.optin > kPanelHidden;
}

void Option() {
  auto& in = platform::In();
  auto& g = platform::Gfx();
  Panel.mh1 = in.MouseHit(platform::kMouseLeft);
  Panel.mh2 = in.MouseHit(platform::kMouseRight);
  TrackPress();

  int& optin = Panel.optin;
  if (Frame.OptionScreen == 1 && optin < 0) optin += kSlideStep;
  if (Frame.OptionScreen == 0 && optin > kPanelHidden) optin -= kSlideStep;
  if (optin <= kPanelHidden) {
    optin = kPanelHidden;
    Panel.focus = Panel.listening = -1;
    return;
  }
  Panel.last_stops = std::move(Panel.stops);
  Panel.stops.clear();
  PadFocus();

  ResetDraw();
  g.SetImageFont(Assets.Font[kFontMain16]);
  Panel.textscale = PanelTextScale();
  Background();
  // The panel's own images are never dropped by the frame's budget, however much the
  // screen below has drawn.
  DrawUnbudgeted([] {
    GraphicsColumn();
    ControlsColumns();
    AudioColumn();
    DrawFocus();
  });
  // While the panel shows, the pad's presses are its own: the screen below must not act on
  // them too.
  ForgetPadPresses();

  ResetDraw();
}

int OptionButton(int fn, int fx, int fy, int fs, const std::string& ftxt1, const std::string& ftxt2,
                 const std::string& ftxt3, const std::string& ftxt4, const std::string& ftxt5,
                 const std::string& ftxt6) {
  std::string labels[6] = {ftxt1, ftxt2, ftxt3, ftxt4, ftxt5, ftxt6};
  const auto& drivers = App.AuxDrivers;
  if (ftxt1 == "AUDIO" && !drivers.empty()) {
    for (size_t n = 0; n < 6; ++n)
      labels[n] = n < drivers.size() ? "Audio Driver|" + drivers[n] : std::string();
  }
  int m = 1;
  for (int n = 0; n < 6; ++n)
    if (!labels[n].empty()) m = n + 1;

  const int v = Opt()[fn];
  const bool has_label = v >= 0 && v < m && !labels[v].empty();
  const std::string& label = has_label ? labels[v] : labels[0];
  const int optin = OptionsPanel.optin;

  const std::string first = Line(label, 1), second = Line(label, 2);
  if (second.empty()) {
    PanelText(fx + 38, fy + optin + 16, first, kAlignLeft, kAlignMiddle);
  } else {
    PanelText(fx + 38, fy + optin + 8, first, kAlignLeft, kAlignMiddle);
    PanelText(fx + 38, fy + optin + 24, second, kAlignLeft, kAlignMiddle);
  }

  SetSize(2);
  // Values a button cannot show (a hand-edited setup file) get its first icon.
  const int frame = fs + (v >= 0 && v < 6 ? v : 0);
  const int width = ScaledWidth(first, OptionsPanel.textscale) + 38;
  if (!Over(fx, fy + optin, width, 32)) {
    drawimg(Assets.CommonIcons, fx, fy + optin, frame, kMainSprites);
    return 0;
  }
  GlowImage(Assets.CommonIcons, fx, fy + optin, frame, Assets.CommonIconsF, 1.1f, 0.8f);
  // A one-choice button only shows its slot (the resolution's widescreen flag).
  if (OptionsPanel.mh1 > 0 && m > 1) SetOption(fn, ((v + 1) % m + m) % m);
  return 1;
}

int OptionSlider(int fn, int fx, int fy, const std::string& txt) {
  // A value from a hand-edited file is shown and moved from within the track.
  int value = Limit(fn, 0, 100);
  SetCol(80, 255, 80);
  SetSize(3.1f, 1.5f);
  drawimg(Assets.CommonIcons, fx - 2, fy, icons::kSliderLeft, kMainSprites);
  drawimg(Assets.CommonIcons, fx + 48, fy, icons::kSliderRight, kMainSprites);
  SetCol(255, 80, 80);
  SetSize(1, 1.5f);
  drawimg(Assets.CommonIcons, fx + value - 9, fy, icons::kSliderKnob, kMainSprites);
  SetCol(80, 180, 255);
  if (Over(fx - 2, fy - 4, 100, 24, true)) {
    if (OptionsPanel.focus >= 0)
      value = Limit(value + 5 * PadStep(), 0, 100);
    else if (platform::In().MouseDown(platform::kMouseLeft))
      value = Frame.mx - (fx - 2);
  }
  PanelText(fx, fy + 20, txt + " : " + std::to_string(value));
  return value;
}

void ControlButton(int fv, int fa, int fb) {
  const int c = Settings.KeyV[fv];
  float highlight = 0;
  auto& p = Panel;
  if (Over(fa, fb, 48, 48) && p.optin >= 0) {
    highlight = 1;
    if (p.focus < 0) {
      Rebind(fv, GetKey());
    } else if (p.mh1 > 0 && p.listening < 0) {
      // With a pad the button first waits: moving over it must not bind the d-pad.
      p.mh1 = 0;
      p.listening = fv;
      p.listen_ready = 0;
    }
  }
  if (p.listening == fv) {
    highlight = 1;
    // The press that picked the button is let go first; the next control is the binding.
    const int code = GetKey();
    if (p.listen_ready == 0) {
      p.listen_ready = code == 0 ? 1 : 0;
    } else if (code != 0) {
      Rebind(fv, code);
      p.listening = -1;
    }
  }
  if (key(c)) highlight = 1;

  const int centre_x = fa + 24, centre_y = fb + 24;
  SetSize(3);
  // The name in white, readable on the tinted cap; a long one ("Volume Down") smaller, to
  // stay on its cap.
  auto name = [&](const std::string& text, int tx, int ty) {
    int r, g, b;
    platform::Gfx().GetColor(r, g, b);
    SetCol(255, 255, 255);
    const float fit = 40.0f / static_cast<float>(std::max(1, ScaledWidth(text, 1)));
    PanelText(tx, ty, text, kAlignCentre, kAlignMiddle, std::min(OptionsPanel.textscale, fit));
    SetCol(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
  };
  auto cap = [&](int frame, int tx, int ty) {
    GlowImg(Assets.CommonIcons, fa, fb, frame, Assets.CommonIconsF, 1.1f, highlight);
    name(KeyName(c), tx, ty);
  };
  // Codes that name nothing that can be held (a hand-edited file) show as unbound.
  if (c == 0 || c >= kEndJoyCode || c < 0) {
    GlowImg(Assets.CommonIcons, fa, fb, icons::kKeyCap, Assets.CommonIconsF, 1.1f, highlight);
    name("?!", centre_x, centre_y);
  } else if (c > 8 && c < 255) {
    cap(icons::kKeyCap, centre_x, centre_y);
  } else if (c >= kFirstJoyCode) {
    const int r = JoyControlOf(c);
    if (r < joy::kAxisEnd)
      cap(icons::kJoyAxis, fa, fb);
    else if (r >= joy::kHatUp && r < joy::kButton0)
      cap(icons::kJoyDirection, fa, fb);
    else if (r >= joy::kButton0)
      cap(icons::kJoyButton, centre_x, centre_y);
  }
}

void KeepAppliedDisplay() {
  for (size_t n = 0; n < kDisplaySlots.size(); ++n) Panel.applied[n] = Opt()[kDisplaySlots[n]];
  Panel.applied_slow_chosen = Settings.SlowSystemChosen;
}

void DropUnappliedDisplay() {
  for (size_t n = 0; n < kDisplaySlots.size(); ++n) SetOption(kDisplaySlots[n], Panel.applied[n]);
  SetSlowSystemChosen(Panel.applied_slow_chosen);
}

void ResetOptionsPanelState() { Panel = OptionsPanelState{}; }
