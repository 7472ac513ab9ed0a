// Menu actions from every pad, as presses: an action counts in the frame after it went
// from released to held.
#include "functions/pad_menu.h"

#include "functions/input_map.h"
#include "platform/input.h"

namespace {

// ReadPadMenu folds the attached pads into one held flag per action and compares it with the flag
// from the previous call to find new presses. The query functions only read that result, so it
// must run before the menus ask. HeldOn holds the mapping from controls to actions.
constexpr int kActions = static_cast<int>(PadMenu::kCount);

struct PadMenuState {
  bool held[kActions] = {};
  bool pressed[kActions] = {};
};
PadMenuState Menu;

bool Holds(int n, int control) { return key(JoyCode(n, control)) == 1; }

bool Button(int n, int button) { return Holds(n, joy::kButton0 + button); }

bool HeldOn(int n, PadMenu action) {
  const bool standard = Sticks.StickPad[n] == 1;
  switch (action) {
    case PadMenu::kUp: return Holds(n, joy::kHatUp) || Holds(n, joy::kYLow);
    case PadMenu::kDown: return Holds(n, joy::kHatDown) || Holds(n, joy::kYHigh);
    case PadMenu::kLeft: return Holds(n, joy::kHatLeft) || Holds(n, joy::kXLow);
    case PadMenu::kRight: return Holds(n, joy::kHatRight) || Holds(n, joy::kXHigh);
    case PadMenu::kPick: return Button(n, platform::kPadSouth);
    case PadMenu::kBack: return Button(n, platform::kPadEast);
    case PadMenu::kStart: return standard && Button(n, platform::kPadStart);
    case PadMenu::kPanel: return standard && Button(n, platform::kPadBack);
    case PadMenu::kCount: break;
  }
  return false;
}

}  // namespace

void ReadPadMenu() {
  for (int a = 0; a < kActions; ++a) {
    bool held = false;
    // Pads count from 1. They share one flag, so an action pressed on a second pad while the first
    // still holds it gives no new press.
    for (int n = 1; n <= Sticks.StickCount && !held; ++n)
      held = HeldOn(n, static_cast<PadMenu>(a));
    // Compared before held is overwritten: held over four frames as 0, 1, 1, 0 gives pressed 0, 1,
    // 0, 0.
    Menu.pressed[a] = held && !Menu.held[a];
    Menu.held[a] = held;
  }
}

bool PadPressed(PadMenu action) {
  const int a = static_cast<int>(action);
  return a >= 0 && a < kActions && Menu.pressed[a];
}

bool AnyPadPressed() {
  for (bool p : Menu.pressed)
    if (p) return true;
  return false;
}

void ForgetPadPresses() {
  // The held flags stay, so a button still down does not count as a new press in the next frame.
  for (bool& p : Menu.pressed) p = false;
}

void ResetPadMenu() { Menu = PadMenuState{}; }
