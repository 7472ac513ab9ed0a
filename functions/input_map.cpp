// Input mapping: control codes to keys and joystick controls, the slot table, names.
#include "functions/input_map.h"

#include <algorithm>

#include "functions/frame.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "state/settings.h"

using platform::In;

JoystickState Sticks;

void EnumerateJoysticks() {
  auto& in = In();
  Sticks.StickCount = std::min(in.JoyCount(), 4);
  for (int n = 1; n <= Sticks.StickCount; ++n) {
    const int port = n - 1;
    Sticks.StickBut[n] = in.JoyButtonMask(port);
    Sticks.Stick[n] = in.JoyName(port);
    Sticks.StickX[n] = in.JoyAxis(port, platform::kAxisX);
    Sticks.StickY[n] = in.JoyAxis(port, platform::kAxisY);
    Sticks.StickZ[n] = in.JoyAxis(port, platform::kAxisZ);
    Sticks.StickU[n] = in.JoyAxis(port, platform::kAxisU);
    Sticks.StickV[n] = in.JoyAxis(port, platform::kAxisV);
    Sticks.StickR[n] = in.JoyAxis(port, platform::kAxisR);
    Sticks.StickOn[n] = 1;
    if (in.JoyHat(port) == -1) Sticks.StickHat[n] = 1;
  }
}

namespace {

// Rest value of each axis in the order of the control numbers: Y, X, Z, U, V, R.
float Rest(int n, int axis_pair) {
  switch (axis_pair) {
    case 0: return Sticks.StickY[n];
    case 1: return Sticks.StickX[n];
    case 2: return Sticks.StickZ[n];
    case 3: return Sticks.StickU[n];
    case 4: return Sticks.StickV[n];
    default: return Sticks.StickR[n];
  }
}

int AxisOf(int axis_pair) {
  static const int axes[6] = {platform::kAxisY, platform::kAxisX, platform::kAxisZ,
                              platform::kAxisU, platform::kAxisV, platform::kAxisR};
  return axes[axis_pair];
}

bool HatHolds(int c, float hat) {
  switch (c) {
    case 20: return hat > 0.8f || (hat >= 0 && hat < 0.2f);
    case 25: return hat > 0.1f && hat < 0.4f;
    case 28: return hat > 0.3f && hat < 0.7f;
    case 23: return hat > 0.6f && hat < 0.9f;
    default: return false;
  }
}

}  // namespace

int key(int fk) {
  if (fk > vk::Tab && fk < vk::Last && In().KeyDown(fk)) return 1;
  if (fk <= 299) return 0;
  const int n = fk / 50 - 5;
  const int c = fk % 50;
  // Codes of 500 and above name joysticks beyond the fourth: never held.
  if (n < 1 || n > 4 || Sticks.StickOn[n] == 0) return 0;
  const int port = n - 1;
  if (c <= 11) {
    const int pair = c / 2;
    const float pos = In().JoyAxis(port, AxisOf(pair));
    const float rest = Rest(n, pair);
    return (c % 2 == 0) ? pos < rest - 0.3f : pos > rest + 0.3f;
  }
  if (c == 20 || c == 25 || c == 28 || c == 23)
    return Sticks.StickHat[n] == 1 && HatHolds(c, In().JoyHat(port));
  if (c > 29) return In().JoyDown(c - 30, port) ? 1 : 0;
  return 0;
}

int PlayKey(int v, int p) {
  const int slot = (p - 1) * kSlotsPerPlayer + v;
  if (slot < 0 || slot > 100) return 0;
  return key(Settings.KeyV[slot]);
}

int GetKey() {
  auto& in = In();
  if (in.KeyDown(vk::F11) || in.KeyDown(vk::F12)) return 0;
  for (int code = 1; code <= vk::Last; ++code)
    if (in.KeyDown(code)) return code;
  for (int n = 1; n <= Sticks.StickCount; ++n) {
    if (Sticks.StickOn[n] == 0) continue;
    const int port = n - 1;
    const int g = n * 50 + 250;
    for (int pair = 0; pair < 6; ++pair) {
      const float pos = in.JoyAxis(port, AxisOf(pair));
      if (pos < Rest(n, pair) - 0.3f) return g + pair * 2;
      if (pos > Rest(n, pair) + 0.3f) return g + pair * 2 + 1;
    }
    if (Sticks.StickHat[n] == 1) {
      const float hat = in.JoyHat(port);
      if (hat == 0) return g + 20;
      if (hat == 0.25f) return g + 25;
      if (hat == 0.5f) return g + 28;
      if (hat == 0.75f) return g + 23;
    }
    for (int b = 0; b < Sticks.StickBut[n] && b < 19; ++b)
      if (in.JoyDown(b, port)) return g + 30 + b;
  }
  return 0;
}

std::string KeyName(int fj) {
  struct Row {
    int code;
    const char* name;
  };
  static const Row rows[] = {
      {vk::LeftMouse, "Left Mousebutton"},
      {vk::RightMouse, "Right Mousebutton"},
      {vk::MiddleMouse, "Middle Mousebutton"},
      {vk::Backspace, "Backspace"},
      {vk::Tab, "Tab"},
      {vk::Clear, "Clear"},
      {vk::Return, "Return"},
      {0, "Pause"},
      {vk::Escape, "Escape"},
      {vk::Space, "Space"},
      {vk::PageUp, "Page Up"},
      {vk::PageDown, "Page Down"},
      {vk::End, "End"},
      {vk::Home, "Home"},
      {vk::Left, "Left"},
      {vk::Up, "Up"},
      {vk::Right, "Right"},
      {vk::Down, "Down"},
      {vk::Select, "Select"},
      {vk::Print, "Print"},
      {vk::Execute, "Execute"},
      {vk::PrintScreen, "Screen"},
      {vk::Insert, "Insert"},
      {vk::Delete, "Delete"},
      {vk::LeftWin, "Sys Left"},
      {vk::RightWin, "Sys Right"},
      {vk::Multiply, "*"},
      {vk::Add, "+"},
      {vk::Subtract, "-"},
      {vk::Decimal, "."},
      {vk::Divide, "/"},
      {vk::LeftShift, "LShift"},
      {vk::RightShift, "RShift"},
      {vk::LeftControl, "LControl"},
      {vk::RightControl, "RControl"},
      {vk::LeftAlt, "LAlt"},
      {vk::RightAlt, "RAlt"},
      {vk::Apostrophe, "'"},
      {vk::Minus, "-"},
      {vk::Equals, "="},
      {vk::LeftBracket, "["},
      {vk::RightBracket, "]"},
      {vk::IntlBackslash, "\\"},
      {vk::Semicolon, ";"},
      {vk::Hash, "#"},
      {vk::Comma, ","},
      {vk::Period, "."},
      {vk::Slash, "/"},
      {vk::ScrollLock, "ScrollLock"},
      {vk::NumLock, "NumLock"},
      {vk::Pause, "Pause"},
      {vk::Grave, "`"},
      {vk::Backslash, "\\"},
      {vk::CapsLock, "CapsLock"},
      {vk::Mute, "Mute"},
      {vk::VolumeDown, "Volume Down"},
      {vk::VolumeUp, "Volume Up"},
  };
  for (const Row& row : rows)
    if (row.code == fj) return row.name;
  if (fj >= vk::Digit0 && fj <= vk::Digit9) return std::string(1, static_cast<char>(fj));
  if (fj >= vk::A && fj <= vk::Z) return std::string(1, static_cast<char>(fj));
  if (fj >= vk::Numpad0 && fj <= vk::Numpad9)
    return std::string(1, static_cast<char>('0' + fj - vk::Numpad0));
  if (fj >= vk::F1 && fj <= vk::F12) return "F" + std::to_string(fj - vk::F1 + 1);

  const int c = fj % 50;
  switch (c) {
    case 0: return "Y-";
    case 1: return "Y+";
    case 2: return "X-";
    case 3: return "X+";
    case 4: return "Z-";
    case 5: return "Z+";
    case 6: return "U-";
    case 7: return "U+";
    case 8: return "V-";
    case 9: return "V+";
    case 10: return "R-";
    case 11: return "R+";
    case 20: return "Up";
    case 25: return "Right";
    case 28: return "Down";
    case 23: return "Left";
    default: return std::to_string(c - 30);
  }
}

bool CloseKeysHeld() {
  auto& in = In();
  return in.KeyDown(vk::F4) && (in.KeyDown(vk::LeftAlt) || in.KeyDown(vk::RightAlt));
}

int Mousein(int fx, int fy, int fw, int fh) {
  return Frame.mx > fx && Frame.my > fy && Frame.mx < fx + fw && Frame.my < fy + fh;
}

int MouseWasin(int fx, int fy, int fw, int fh) {
  return Frame.wx > fx && Frame.wy > fy && Frame.wx < fx + fw && Frame.wy < fy + fh;
}
