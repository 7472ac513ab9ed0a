// The closing screen: the one orderly way out of the program.
#include "functions/assets.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/input_map.h"
#include "functions/scores.h"
#include "functions/setup_file.h"
#include "main/shell.h"
#include "platform/platform.h"
#include "state/debug_log.h"
#include "state/settings.h"

namespace {

void DrawClosingScreen() {
  auto& g = platform::Gfx();
  CLS3d(1);
  AddGradient();
  g.DrawImage(Assets.logo, 256, 256, 0);
  g.DrawImage(Assets.SiteLogo, static_cast<float>(Display.JScrw - 256), 256, 0);
  UseFont(kFaceMain, kStep52);
  SetCol(180, 255, 255);
  Text(Display.JScrw / 2, Display.JScrh / 2, "Thanks for Playing", kAlignCentre, kAlignMiddle);
  UseFont(kFaceSub, kStep40);
  struct Line {
    int offset, r, g, b;
    const char* text;
  };
  static const Line lines[] = {
      {40, 255, 255, 180, "Why not take the next few minutes to hop back to the site"},
      {80, 255, 255, 180, "where you found this game, and leave a comment."},
      {130, 255, 255, 180, "Good or bad, every little helps."},
      {180, 255, 210, 180, "There are so many wonderful homebrew communities"},
      {220, 255, 210, 180, "and developers out there, who bring you hundreds"},
      {260, 255, 210, 180, "of free games, every month."},
      {320, 255, 255, 180, "Give a little back."},
      {380, 180, 255, 255, "Feedback is King"},
  };
  for (const Line& line : lines) {
    SetCol(static_cast<float>(line.r), static_cast<float>(line.g), static_cast<float>(line.b));
    Text(40, Display.JScrh / 2 + line.offset, line.text);
  }
  g.Flip(0);
}

// Any key, joystick control or mouse button, Alt+F4, or a close request.
bool AnyPress() {
  auto& in = platform::In();
  return GetKey() > 0 || in.MouseDown(platform::kMouseLeft) ||
         in.MouseDown(platform::kMouseRight) || CloseKeysHeld() || in.AppTerminate();
}

}  // namespace

void SaveWithoutDisplay() {
  SaveIni();
  SaveScores();
  Debug("Display lost: settings and scores saved, the game ends");
  CloseDebugLog();
}

void Finish() {
  platform::In().ShowMouse();
  // A panel still open keeps only what was applied on it.
  CloseOptionScreen();
  // Saved before anything is shown, so killing the program on this screen loses nothing.
  SaveIni();
  SaveScores();
  for (const char* line : {"Closing Up", "", "Bye!", "", "Play again, soon!!"}) Debug(line);

  DrawClosingScreen();

  // Wait while the input that led here is still held, two seconds at most.
  int tick = 0;
  bool fin;
  do {
    fin = AnyPress();
    platform::Sys().Delay(16);
    if (++tick >= 120) fin = false;
  } while (fin);

  // Then wait for a fresh press, sleeping a millisecond between looks.
  do {
    platform::Sys().Delay(1);
    fin = AnyPress();
  } while (!fin);

  platform::Gfx().EndGraphics();
  CloseDebugLog();
  platform::EndRun(0);
}
