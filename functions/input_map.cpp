// Input mapping: control codes to keys and joystick controls, the slot table, names.
#include "functions/input_map.h"

#include <algorithm>

#include "functions/frame.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "state/app.h"
#include "state/debug_log.h"
#include "state/settings.h"

using platform::In;

namespace {

constexpr const char* kPadMappingFile = "gamecontrollerdb.txt";

JoystickState Pads;

void ReadStick(int n, int serial) {
  auto& in = In();
  const int port = n - 1;
  Pads.StickSerial[n] = serial;
  Pads.StickIn[n] = 1;
  Pads.StickOn[n] = 1;
  Pads.StickPad[n] = in.JoyStandard(port) ? 1 : 0;
  Pads.StickBut[n] = in.JoyButtonMask(port);
  Pads.Stick[n] = in.JoyName(port);
  Pads.StickX[n] = in.JoyAxis(port, platform::kAxisX);
  Pads.StickY[n] = in.JoyAxis(port, platform::kAxisY);
  Pads.StickZ[n] = in.JoyAxis(port, platform::kAxisZ);
  Pads.StickU[n] = in.JoyAxis(port, platform::kAxisU);
  Pads.StickV[n] = in.JoyAxis(port, platform::kAxisV);
  Pads.StickR[n] = in.JoyAxis(port, platform::kAxisR);
  Pads.StickHat[n] = in.JoyHat(port) == -1 ? 1 : 0;
}

}  // namespace

const JoystickState& Sticks = Pads;

void EnumerateJoysticks() {
  Pads = JoystickState{};
  SyncJoysticks();
}

void SyncJoysticks() {
  auto& in = In();
  Pads.StickCount = 0;
  for (int n = 1; n <= joy::kSticks; ++n) {
    const int serial = in.JoySerial(n - 1);
    if (serial != Sticks.StickSerial[n]) {
      if (serial != 0) {
        ReadStick(n, serial);
      } else {
        Pads.StickIn[n] = 0;
        Pads.StickSerial[n] = 0;
      }
    }
    if (Pads.StickIn[n] == 1) Pads.StickCount = n;
  }
}

void FlipStick(int n) {
  if (n >= 1 && n <= joy::kSticks) Pads.StickOn[n] = 1 - Pads.StickOn[n];
}

void ResetJoystickState() { Pads = JoystickState{}; }

void LoadPadMappings() {
  // The mapping file is optional; without it nothing is added or logged.
  const auto bytes = platform::ReadBytes(FilesWritePath(kPadMappingFile));
  if (!bytes) return;
  const int taken = In().AddJoyMappings(std::string(bytes->begin(), bytes->end()));
  Debug("\tPad mappings taken from " + std::string(kPadMappingFile) + " : " + std::to_string(taken));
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

// The order must match Rest, because key and GetKey compare a position from here with a rest value
// from there under the same pair number, 0 to 5.
int AxisOf(int axis_pair) {
  static const int axes[6] = {platform::kAxisY, platform::kAxisX, platform::kAxisZ,
                              platform::kAxisU, platform::kAxisV, platform::kAxisR};
  return axes[axis_pair];
}

bool IsHat(int c) {
  return c == joy::kHatUp || c == joy::kHatRight || c == joy::kHatDown || c == joy::kHatLeft;
}

// Diagonals count for both of their directions.
bool HatHolds(int c, float hat) {
  // The hat is a fraction of a turn, clockwise from up. The ranges overlap on purpose: 0.125 holds
  // both Up and Right. Up wraps around 0, and its hat >= 0 test keeps out the -1 of a centred hat.
  switch (c) {
    case joy::kHatUp: return hat > 0.8f || (hat >= 0 && hat < 0.2f);
    case joy::kHatRight: return hat > 0.1f && hat < 0.4f;
    case joy::kHatDown: return hat > 0.3f && hat < 0.7f;
    case joy::kHatLeft: return hat > 0.6f && hat < 0.9f;
    default: return false;
  }
}

// A control of a pad in the standard layout by the name printed on most pads; nullptr for
// the controls it has no name for (a trigger below its rest, say).
const char* PadControlName(int c) {
  // Indexed by button number, so the order of the names is that of the buttons counted from
  // joy::kButton0.
  static const char* const buttons[platform::kPadButtons] = {
      "A",  "B",    "X",      "Y",      "Back",    "Guide", "Start", "LS", "RS", "LB",
      "RB", "D-Up", "D-Down", "D-Left", "D-Right", "Misc",  "P1",    "P2", "P3", "P4"};
  if (c >= joy::kButton0 && c < joy::kButton0 + platform::kPadButtons)
    return buttons[c - joy::kButton0];
  switch (c) {
    case joy::kYLow: return "LS Up";
    case joy::kYHigh: return "LS Down";
    case joy::kXLow: return "LS Left";
    case joy::kXHigh: return "LS Right";
    case joy::kZLow: return "RS Left";
    case joy::kZHigh: return "RS Right";
    case joy::kRLow: return "RS Up";
    case joy::kRHigh: return "RS Down";
    case joy::kUHigh: return "LT";
    case joy::kVHigh: return "RT";
    default: return nullptr;
  }
}

}  // namespace

// Tells whether one control code is held, 1 or 0. Keyboard codes are asked directly; joystick
// codes are split into stick and control and judged against the tables that SyncJoysticks keeps.
int key(int fk) {
  // Tab and the codes below it do not pass this test; fps uses Tab for the options panel.
  if (fk > vk::Tab && fk < vk::Last && In().KeyDown(fk)) return 1;
  if (fk < kFirstJoyCode) return 0;
  const int n = JoyStickOf(fk);
  const int c = JoyControlOf(fk);
  // Codes past the last block name joysticks beyond the fourth: never held.
  if (n > joy::kSticks || Sticks.StickIn[n] == 0 || Sticks.StickOn[n] == 0) return 0;
  const int port = n - 1;
  // The pad left (or another took its port) since the tables were last brought up to date.
  if (In().JoySerial(port) != Sticks.StickSerial[n]) return 0;
  if (c < joy::kAxisEnd) {
    // Two controls share an axis, the even one for its low side and the odd one for its high side:
    // control 3 is pair 1, X high. Measuring from rest suits axes that do not rest at 0: with a
    // rest of -1, the high side is held above -0.7.
    const int pair = c / 2;
    const float pos = In().JoyAxis(port, AxisOf(pair));
    const float rest = Rest(n, pair);
    return (c % 2 == 0) ? pos < rest - 0.3f : pos > rest + 0.3f;
  }
  if (IsHat(c)) return Sticks.StickHat[n] == 1 && HatHolds(c, In().JoyHat(port));
  if (c >= joy::kButton0) return In().JoyDown(c - joy::kButton0, port) ? 1 : 0;
  return 0;
}

// Each player has a block of kSlotsPerPlayer slots, and player 1's starts at 0, so v is the slot
// itself there. A slot outside 0 to 100 reads as not held and the table is not touched.
int PlayKey(int v, int p) {
  const int slot = (p - 1) * kSlotsPerPlayer + v;
  if (slot < 0 || slot > 100) return 0;
  return key(Settings.KeyV[slot]);
}

// Returns the code of the first control found held, or 0: keys and mouse buttons first, then each
// stick's axes, hat and buttons. With several held, the earliest in this order wins.
int GetKey() {
  auto& in = In();
  // F11 and F12 belong to fps (screenshot and debug overlay), so nothing is reported while either
  // is down.
  if (in.KeyDown(vk::F11) || in.KeyDown(vk::F12)) return 0;
  for (int code = 1; code <= vk::Last; ++code)
    if (in.KeyDown(code)) return code;
  for (int n = 1; n <= Sticks.StickCount; ++n) {
    const int port = n - 1;
    if (Sticks.StickIn[n] == 0 || Sticks.StickOn[n] == 0 ||
        in.JoySerial(port) != Sticks.StickSerial[n])
      continue;
    for (int pair = 0; pair < 6; ++pair) {
      const float pos = in.JoyAxis(port, AxisOf(pair));
      // Builds the number that key takes apart again: pair 1 above its rest gives kYHigh + 2,
      // which is X high.
      if (pos < Rest(n, pair) - 0.3f) return JoyCode(n, joy::kYLow + pair * 2);
      if (pos > Rest(n, pair) + 0.3f) return JoyCode(n, joy::kYHigh + pair * 2);
    }
    if (Sticks.StickHat[n] == 1) {
      // Only the four straight positions: a diagonal would name two directions.
      const float hat = in.JoyHat(port);
      // These four fractions are exact in a float, so they can be compared with ==.
      if (hat == 0) return JoyCode(n, joy::kHatUp);
      if (hat == 0.25f) return JoyCode(n, joy::kHatRight);
      if (hat == 0.5f) return JoyCode(n, joy::kHatDown);
      if (hat == 0.75f) return JoyCode(n, joy::kHatLeft);
    }
    // The button count is the mask read as a number, as the framework always has.
    for (int b = 0; b < Sticks.StickBut[n] && b < joy::kButtons - 1; ++b)
      if (in.JoyDown(b, port)) return JoyCode(n, joy::kButton0 + b);
  }
  return 0;
}

std::string KeyName(int fj) {
  struct Row {
    int code;
    const char* name;
  };
  static const Row rows[] = {
      {platform::kMouseLeft, "Left Mousebutton"},
      {platform::kMouseRight, "Right Mousebutton"},
      {platform::kMouseMiddle, "Middle Mousebutton"},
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

  const int c = JoyControlOf(fj);
  if (fj >= kFirstJoyCode && fj < kEndJoyCode && Sticks.StickPad[JoyStickOf(fj)] == 1) {
    const char* name = PadControlName(c);
    if (name) return name;
  }
  static const char* const axes[joy::kAxisEnd] = {"Y-", "Y+", "X-", "X+", "Z-", "Z+",
                                                  "U-", "U+", "V-", "V+", "R-", "R+"};
  if (c >= 0 && c < joy::kAxisEnd) return axes[c];
  switch (c) {
    case joy::kHatUp: return "Up";
    case joy::kHatRight: return "Right";
    case joy::kHatDown: return "Down";
    case joy::kHatLeft: return "Left";
    default: return std::to_string(c - joy::kButton0);
  }
}

// Either Alt key with F4. fps asks at the end of a frame and then closes through FinishRun.
bool CloseKeysHeld() {
  auto& in = In();
  return in.KeyDown(vk::F4) && (in.KeyDown(vk::LeftAlt) || in.KeyDown(vk::RightAlt));
}

// All four edges lie outside: fx = 10 with fw = 5 takes 11 to 14. The position is the one the
// latest fps call stored, not a fresh reading.
int Mousein(int fx, int fy, int fw, int fh) {
  return Frame.mx > fx && Frame.my > fy && Frame.mx < fx + fw && Frame.my < fy + fh;
}

// The same test on the position one fps call earlier; Mousein true with this false means the
// pointer has just entered.
int MouseWasin(int fx, int fy, int fw, int fh) {
  return Frame.wx > fx && Frame.wy > fy && Frame.wx < fx + fw && Frame.wy < fy + fh;
}
