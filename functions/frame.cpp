// The frame hook, called last in every frame of every loop.
#include "functions/frame.h"

#include <algorithm>
#include <string>

#include "functions/assets.h"
#include "functions/comments.h"
#include "functions/draw.h"
#include "functions/hooks.h"
#include "functions/input_map.h"
#include "functions/options_panel.h"
#include "functions/pad_menu.h"
#include "functions/pause.h"
#include "functions/score_tables.h"
#include "functions/setup_file.h"
#include "functions/timedate.h"
#include "music/sequencer.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "state/app.h"
#include "state/settings.h"

namespace {

FrameState State;

constexpr int64_t kMinFrameUs = 15000;

// ---- The steps of a frame, in the order fps takes them --------------------------------

// The pads plugged in or pulled out, and this frame's menu presses.
void PollPads() {
  SyncJoysticks();
  ReadPadMenu();
}

// Tab (or a pad's Back) opens and closes the options panel, and saves the setup file. Not
// from the pause menu: the panel over a game already holds the game still, and the menu's
// keys and the panel's would both act.
void ToggleOptions() {
  const bool toggle = platform::In().KeyHit(vk::Tab) > 0 || PadPressed(PadMenu::kPanel);
  if (!toggle || App.InGame == GamePhase::kPauseMenu) return;
  if (State.OptionScreen == 1)
    CloseOptionScreen();
  else
    OpenOptionScreen();
  SaveIni();
}

// A memory-collection step every other frame; its figure is the debug overlay's.
void CollectMemory() {
  if (State.SkipDraw == 1) State.fc = platform::Sys().CollectMemory();
}

void TakeScreenshot() {
  if (!SkippedFrame() && platform::In().KeyHit(vk::F11)) SaveScreenshot();
}

// Escape or a pad's Start during a game opens the pause menu; the time spent in it is no
// playing time. While any of the options panel is out, Escape closes the panel instead,
// and it opens no menu until it has been let go. Returns what the menu returned, or 0
// when it did not open.
int OpenPauseMenu() {
  auto& in = platform::In();
  if (!in.KeyDown(vk::Escape)) State.PanelEscape = 0;
  // A pad's press counts in one frame only, skipped or not; Escape is read while held.
  const bool escape = !SkippedFrame() && in.KeyDown(vk::Escape) && State.PanelEscape == 0;
  if (App.InGame != GamePhase::kPlaying) return 0;
  if (PanelOut()) {
    if (escape) {
      State.PanelEscape = 1;
      if (State.OptionScreen == 1) {
        CloseOptionScreen();
        SaveIni();
      }
    }
    return 0;
  }
  if (!escape && !PadPressed(PadMenu::kStart)) return 0;
  PauseGameClock();
  const int64_t thistime = MMillisecs();
  const int result = PauseMe();
  ResumeGameClock(MMillisecs() - thistime);
  return result;
}

// The drawing state the overlays below start from.
void StartOverlays() {
  ResetDraw();
  SetSize(1.5f, 1.5f);
  platform::Gfx().SetImageFont(Assets.Font[kFontMain24]);
}

void DrawDebugOverlay() {
  auto& g = platform::Gfx();
  g.SetImageFont(Assets.Font[kFontMain24]);
  Text(2, 2, std::to_string(State.FramesPerSec));
  g.SetImageFont(Assets.Font[kFontMain16]);
  Text(2, 40, "Collection : " + std::to_string(State.fc));
  Text(2, 60, "Used Memory : " + std::to_string(platform::Sys().MemoryInUse()));
  auto budget = [](int n) {
    return std::to_string(Draw.DrawCount[n]) + "/" + std::to_string(Draw.DrawMax[n]);
  };
  Text(2, 80, "Drawn Images : " + budget(kMainSprites));
  Text(2, 100, "Drawn Glow : " + budget(kGlowSprites));
  Text(2, 120, "Drawn Particles : " + budget(kParticles));
  Text(2, 150, "Hit F12 to remove this");
  SetSize(1.5f, 1.5f);
}

// F12 switches the debug overlay on and off; it is drawn while on.
void DebugOverlay() {
  if (platform::In().KeyHit(vk::F12)) ShowDebugOverlay(App.DebugMode != 1);
  if (App.DebugMode == 1) DrawDebugOverlay();
}

// The pointer shows while any of the options panel does, also over a game.
void DrawPointer(Pointer pointer) {
  if (pointer == Pointer::kShown || State.OptionScreen == 1 || PanelOut()) {
    auto& in = platform::In();
    platform::Gfx().DrawImage(Assets.CommonIconsF, in.VirtualMouseX() + 12,
                              in.VirtualMouseY() + 12, icons::kPointer);
  }
}

// Pace by sleeping, never by spinning: at least 15 ms from frame to frame, to the
// microsecond (whole milliseconds alone let a frame come up to 1 ms early), in steps of a
// millisecond and then the part of one that is left. Showing a frame takes time of its
// own (a few milliseconds on some engines), so the wait ends that much early: by the least
// time the recent flips took, which the next one will take too. The frame drawn so far is
// handed to the renderer first, so it is drawn while we sleep.
void PaceFrame() {
  platform::Gfx().Submit();
  auto& sys = platform::Sys();
  // (The microsecond readings count only while LastFrame is of the same flip.)
  const bool precise = State.LastShownUs / 1000 == State.LastFrame;
  // (A frame that is not shown gets no room: the game's logic keeps its 60 steps a second.)
  const auto recent = State.FlipUs.begin() + std::min<int64_t>(State.Flips, State.FlipUs.size());
  const int64_t room = State.Flips == 0 || SkippedFrame()
                           ? 0
                           : *std::min_element(State.FlipUs.begin(), recent);
  const int64_t until = State.LastShownUs + kMinFrameUs - room;
  do {
    const int64_t left = until - sys.Microsecs();
    if (precise && left > 0 && left < 1000) {
      sys.DelayUs(left);
    } else {
      sys.Delay(1);
    }
  } while (precise ? sys.Microsecs() < until
                   : static_cast<double>(MMillisecs()) < State.LastFrame - 2 + 1000.0 / 60);
}

// Shows the frame, unless slow-system mode skips it. Returns the moment it was handed over.
int64_t PresentFrame() {
  const int64_t handed_over = platform::Sys().Microsecs();
  if (!SkippedFrame()) platform::Gfx().Flip(0);
  return handed_over;
}

// The frame rate figure, smoothed, and how long the flip handed over at `handed_over` took.
void CountFrameRate(int64_t handed_over) {
  State.Frametook = static_cast<int>(MMillisecs() - State.LastFrame);
  if (State.Frametook < 1) State.Frametook = 1;
  State.frameavg = (1000 / State.Frametook + 2 * State.frameavg) / 3;
  State.FramesPerSec = State.frameavg;
  State.LastShownUs = platform::Sys().Microsecs();
  State.LastFrame = State.LastShownUs / 1000;  // MMillisecs(), of the same reading
  if (!SkippedFrame()) {
    State.FlipUs[State.Flips++ % State.FlipUs.size()] =
        std::clamp<int64_t>(State.LastShownUs - handed_over, 0, kMinFrameUs);
  }
}

// Alt+F4 or the window closed ends the run, wherever it is.
void CheckQuit() {
  if (CloseKeysHeld() || platform::In().AppTerminate()) FinishRun();
}

}  // namespace

// ---- The hook and its state -----------------------------------------------------------

const FrameState& Frame = State;

int fps(Pointer pointer) {
  PollPads();
  DrawScores();  // the floating score pop-ups
  ToggleOptions();
  CollectMemory();
  TakeScreenshot();
  const int submit = OpenPauseMenu();
  Option();  // the options panel, out or not
  StartOverlays();
  DebugOverlay();
  DrawPointer(pointer);
  TrackPointer();
  PaceFrame();
  QRVM_Play();  // the music's step
  DrawComments();
  CountFrameRate(PresentFrame());
  AlternateFrame();
  CheckQuit();
  return submit;
}

void AlternateFrame() { State.SkipDraw = 1 - State.SkipDraw; }

void StartFrameClock() {
  State.LastFrame = MMillisecs();
}

void OpenOptionScreen() {
  if (State.OptionScreen == 0) KeepAppliedDisplay();
  State.OptionScreen = 1;
}

void CloseOptionScreen() {
  if (State.OptionScreen == 1) DropUnappliedDisplay();
  State.OptionScreen = 0;
}

void TrackPointer() {
  auto& in = platform::In();
  State.wx = State.mx;
  State.wy = State.my;
  State.mx = static_cast<int>(in.VirtualMouseX());
  State.my = static_cast<int>(in.VirtualMouseY());
}

void ResetFrame() {
  State = FrameState{};
}
