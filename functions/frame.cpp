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

FrameState Frame;

namespace {

constexpr int64_t kMinFrameUs = 15000;

void DrawDebugOverlay() {
  auto& g = platform::Gfx();
  g.SetImageFont(Assets.Font[kFontMain24]);
  Text(2, 2, std::to_string(Frame.FramesPerSec));
  g.SetImageFont(Assets.Font[kFontMain16]);
  Text(2, 40, "Collection : " + std::to_string(Frame.fc));
  Text(2, 60, "Used Memory : " + std::to_string(platform::Sys().MemoryInUse()));
  auto budget = [](int n) {
    return std::to_string(Draw.DrawCount[n]) + "/" + std::to_string(Draw.DrawMax[n]);
  };
  Text(2, 80, "Drawn Images : " + budget(1));
  Text(2, 100, "Drawn Glow : " + budget(2));
  Text(2, 120, "Drawn Particles : " + budget(3));
  Text(2, 150, "Hit F12 to remove this");
  SetSize(1.5f, 1.5f);
}

}  // namespace

int fps(int, int, int fp) {
  auto& in = platform::In();
  auto& g = platform::Gfx();
  int submit = 0;

  SyncJoysticks();
  ReadPadMenu();

  DrawScores();

  if (in.KeyHit(vk::Tab) || PadPressed(PadMenu::kPanel)) {
    Frame.OptionScreen = 1 - Frame.OptionScreen;
    SaveIni();
  }

  if (Frame.SkipDraw == 1) Frame.fc = platform::Sys().CollectMemory();

  if (!SkippedFrame() && in.KeyHit(vk::F11)) SaveScreenshot();
  // A pad's press counts in one frame only, skipped or not; Escape is read while held.
  const bool pause = (!SkippedFrame() && in.KeyDown(vk::Escape)) || PadPressed(PadMenu::kStart);
  if (pause && App.InGame == 1) {
    PauseGameClock();
    const int64_t thistime = MMillisecs();
    submit = PauseMe();
    ResumeGameClock(MMillisecs() - thistime);
  }

  Option();

  ResetDraw();
  SetSize(1.5f, 1.5f);
  g.SetImageFont(Assets.Font[kFontMain24]);

  if (in.KeyHit(vk::F12)) App.DebugMode = 1 - App.DebugMode;
  if (App.DebugMode == 1) DrawDebugOverlay();

  // The pointer shows while any of the options panel does, also over a game.
  if (fp == 1 || Frame.OptionScreen == 1 || OptionsPanel.optin > kPanelHidden)
    g.DrawImage(Assets.CommonIconsF, in.VirtualMouseX() + 12, in.VirtualMouseY() + 12, icons::kPointer);

  Frame.wx = Frame.mx;
  Frame.wy = Frame.my;
  Frame.mx = static_cast<int>(in.VirtualMouseX());
  Frame.my = static_cast<int>(in.VirtualMouseY());

  // Pace by sleeping, never by spinning: at least 15 ms from frame to frame, to the
  // microsecond (whole milliseconds alone let a frame come up to 1 ms early), in steps of a
  // millisecond and then the part of one that is left. Showing a frame takes time of its
  // own (a few milliseconds on some engines), so the wait ends that much early: by the least
  // time the recent flips took, which the next one will take too. The frame drawn so far is
  // handed to the renderer first, so it is drawn while we sleep.
  g.Submit();
  auto& sys = platform::Sys();
  // (The microsecond readings count only while LastFrame is of the same flip.)
  const bool precise = Frame.LastShownUs / 1000 == Frame.LastFrame;
  // (A frame that is not shown gets no room: the game's logic keeps its 60 steps a second.)
  const auto recent = Frame.FlipUs.begin() + std::min<int64_t>(Frame.Flips, Frame.FlipUs.size());
  const int64_t room = Frame.Flips == 0 || SkippedFrame()
                           ? 0
                           : *std::min_element(Frame.FlipUs.begin(), recent);
  const int64_t until = Frame.LastShownUs + kMinFrameUs - room;
  do {
    const int64_t left = until - sys.Microsecs();
    if (precise && left > 0 && left < 1000) {
      sys.DelayUs(left);
    } else {
      sys.Delay(1);
    }
  } while (precise ? sys.Microsecs() < until
                   : static_cast<double>(MMillisecs()) < Frame.LastFrame - 2 + 1000.0 / 60);

  QRVM_Play();

  DrawComments();

  const int64_t handed_over = sys.Microsecs();
  if (!SkippedFrame()) g.Flip(0);

  Frame.Frametook = static_cast<int>(MMillisecs() - Frame.LastFrame);
  if (Frame.Frametook < 1) Frame.Frametook = 1;
  Frame.frameavg = (1000 / Frame.Frametook + 2 * Frame.frameavg) / 3;
  Frame.FramesPerSec = Frame.frameavg;
  Frame.LastShownUs = sys.Microsecs();
  Frame.LastFrame = Frame.LastShownUs / 1000;  // MMillisecs(), of the same reading
  if (!SkippedFrame()) {
    Frame.FlipUs[Frame.Flips++ % Frame.FlipUs.size()] =
        std::clamp<int64_t>(Frame.LastShownUs - handed_over, 0, kMinFrameUs);
  }

  Frame.SkipDraw = 1 - Frame.SkipDraw;

  if (CloseKeysHeld() || in.AppTerminate()) FinishRun();

  return submit;
}

void AlternateFrame() { Frame.SkipDraw = 1 - Frame.SkipDraw; }

void StartFrameClock() {
  Frame.LastFrame = MMillisecs();
}

void CloseOptionScreen() {
  Frame.OptionScreen = 0;
}
