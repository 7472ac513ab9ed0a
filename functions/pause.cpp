// The pause menu (the last game frame spinning behind a scatter of the game's name, with
// Continue and Quit) and screenshots.
#include "functions/pause.h"

#include <cmath>

#include "functions/assets.h"
#include "functions/comments.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/input_map.h"
#include "functions/pad_menu.h"
#include "functions/timedate.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "state/app.h"
#include "state/debug_log.h"
#include "state/random.h"
#include "state/settings.h"

namespace {

// PauseMe copies the screen, then runs its own frame loop until a choice sets goback, and returns
// that choice. The loop seeds the shared random generator with a fixed number and reads Escape as
// a held key, so both are dealt with on the way out, before the game goes on. SaveScreenshot takes
// its picture first, then shows a notice while it encodes the picture and writes it under a name
// cleaned by SFW.
float SinDeg(float degrees) {
  return std::sin(degrees * 3.14159265358979f / 180.0f);
}

// The pause loop tests whether Escape is down, not newly pressed, so without this wait the press
// that opened the menu would close it at once.
void WaitForEscapeUp() {
  while (platform::In().KeyDown(vk::Escape)) platform::Sys().Delay(1);
}

bool AnyPlayer(int slot) {
  for (int p = 1; p <= AvailablePlayers; ++p)
    if (PlayKey(slot, p)) return true;
  return false;
}

// The names scattered over the pause screen; the generator is reseeded every frame so they
// keep their places and colours and only turn.
void ScatterNames(int from, int to, float whizz) {
  for (int n = from; n <= to; ++n) {
    SetRot(whizz + n * 2);
    const int b = Rand(1, 5) * 50;
    const int g = Rand(1, 5) * 50;
    const int r = Rand(1, 5) * 50;
    SetCol(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 0.4f);
    const int y = Rand(0, Display.JScrh);
    const int x = Rand(0, Display.JScrw);
    Text(x, y, GameName(), kAlignCentre, kAlignMiddle);
  }
}

// Both scales run between 1 and 2; the factor 1.3 makes them drift out of step.
void Wobble(float chips) {
  SetSize(SinDeg(chips * 1.3f) * 0.5f + 1.5f, SinDeg(chips) * 0.5f + 1.5f);
}

}  // namespace

int PauseMe() {
  auto& g = platform::Gfx();
  auto& in = platform::In();
  WaitForEscapeUp();
  // The Start press that paused must not end the pause at once.
  ForgetPadPresses();

  const int WholeScreen = g.CreateImage(Display.MyScrw, Display.MyScrh, 1, platform::kDynamic);
  g.GrabImage(WholeScreen, 0, 0);

  float whizz = 0, chips = 0;
  int op = 0, md = 1, goback = 0;
  const float OffX = 0.1f, OffY = 0.375f;

  while (goback == 0) {
    CLS3d(1);
    ResetDraw();
    Blend(platform::BlendMode::Alpha);
    chips += 0.4f;
    Wobble(chips);
    whizz += 0.1f;
    SetRot(whizz);
    g.SetImageFont(Assets.Font[kFontSub32]);
    g.DrawImage(WholeScreen, static_cast<float>(Display.JScrw / 2),
                static_cast<float>(Display.JScrh / 2), 0);

    SeedRnd(37171650);
    ScatterNames(1, 140, whizz);

    SetRot(0);
    SetSize(1);
    SetCol(0, 0, 0, 0.5f);
    g.DrawRect(Display.JScrw * OffX, Display.JScrh * OffY, static_cast<float>(Display.JScrw / 6),
               static_cast<float>(Display.JScrh / 4));

    const bool up = AnyPlayer(kSlotUp) || in.KeyDown(vk::Up) || PadPressed(PadMenu::kUp);
    const bool down = AnyPlayer(kSlotDown) || in.KeyDown(vk::Down) || PadPressed(PadMenu::kDown);
    if (up && md == 0) {
      --op;
      md = 1;
    }
    if (down && md == 0) {
      ++op;
      md = 1;
    }
    if (!AnyPlayer(kSlotAction) && !AnyPlayer(kSlotButton2) && !AnyPlayer(kSlotDown) &&
        !AnyPlayer(kSlotUp) && !in.KeyDown(vk::Space) && !in.KeyDown(vk::Return) &&
        !in.KeyDown(vk::Down) && !in.KeyDown(vk::Up))
      md = 0;

    int fy = static_cast<int>(Display.JScrh * OffY);
    SetCol(255, 255, 255);
    if (op < 0) op = 1;
    struct Item {
      const char* text;
      int result;
    };
    static const Item items[] = {{"Continue", kPauseContinue}, {"Quit", kPauseQuit}};
    for (int i = 0; i < 2; ++i) {
      fy += 60;
      int offset = 0;
      SetCol(255, 255, 255);
      if (op == i) {
        offset = 20;
        SetCol(255, 255, 0);
        if ((AnyPlayer(kSlotAction) || AnyPlayer(kSlotButton2) || in.KeyDown(vk::Space) ||
             in.KeyDown(vk::Return) || PadPressed(PadMenu::kPick)) &&
            md == 0) {
          md = 1;
          goback = items[i].result;
        }
      }
      Text(static_cast<int>(Display.JScrw * OffX + offset + 10), fy, items[i].text);
    }
    if (op > 1) op = 0;

    Wobble(chips);
    ScatterNames(141, 180, whizz);

    fps(Pointer::kShown);

    // Escape always goes back to the game, whichever item is highlighted: a player leaving
    // the menu never loses the game by it.
    if (in.KeyDown(vk::Escape)) goback = kPauseContinue;
    // Back and Start leave the menu for the game.
    if (goback == 0 && (PadPressed(PadMenu::kBack) || PadPressed(PadMenu::kStart)))
      goback = kPauseContinue;
  }

  SeedRnd(static_cast<int>(MMillisecs()));
  WaitForEscapeUp();
  g.FreeImage(WholeScreen);
  return goback;
}

std::string SFW(const std::string& txt) {
  static const std::string unsafe = "#',`.\\/:|*?\"";
  std::string out;
  for (char c : txt)
    if (unsafe.find(c) == std::string::npos) out += c;
  return out;
}

void SaveScreenshot() {
  auto& g = platform::Gfx();
  auto& sys = platform::Sys();
  Debug("");
  Debug("\tScreenshot");
  InFilesFolder([&] {
    Debug("\tGrabbing Screenshot");
    const platform::Pixmap shot = g.GrabPixmap(0, 0, Display.MyScrw, Display.MyScrh);

    ResetDraw();
    g.SetImageFont(Assets.Font[kFontSub96]);
    Text(Display.JScrw / 2, Display.JScrh / 2 - 30, "Saving Screenshot", kAlignCentre,
         kAlignMiddle);
    g.SetImageFont(Assets.Font[kFontSub72]);
    Text(Display.JScrw / 2, Display.JScrh / 2 + 30, "Sometimes, this takes a while!", kAlignCentre,
         kAlignMiddle);
    g.Flip(-1);

    const platform::System::DateTime now = sys.CurrentDateTime();
    const std::string name =
        SFW(GameTitle() + " (Screenshot_" + now.date + "_" + now.time + ")") + ".png";
    Debug("\tSaving Screenshot : " + name);
    const std::vector<uint8_t> png = platform::EncodePng(shot, 9);
    const bool saved =
        !png.empty() &&
        platform::SaveFileAtomically(
            FilesWritePath(name), std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    Debug(std::string("\tSaved Screenshot ") + (saved ? "1" : "0"));
    Debug("");
  });
  AddComment("Saved Screenshot", 1);
}
