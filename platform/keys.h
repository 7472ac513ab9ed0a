// Key codes by name. The values are Windows virtual-key codes: the numbers the setup file's
// "Key=slot,code" lines hold, so they never change. platform/sdl/keymap.cpp maps the
// keyboard onto them; the framework, the game and the tests name keys from here. Letters
// and digits are their upper-case ASCII codes, as in Windows. Codes 1 to 3 are the mouse
// buttons, named once as platform::MouseButton (platform/input.h).
#pragma once

namespace vk {
// Grouped as on the keyboard.
// clang-format off
enum : int {
  Backspace = 8, Tab = 9, Clear = 12, Return = 13, Pause = 19, CapsLock = 20, Escape = 27,
  Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36,
  Left = 37, Up = 38, Right = 39, Down = 40,
  Select = 41, Print = 42, Execute = 43, PrintScreen = 44, Insert = 45, Delete = 46,
  Digit0 = 48, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  A = 65, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  LeftWin = 91, RightWin = 92, Apps = 93,
  Numpad0 = 96, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
  Multiply = 106, Add = 107, Subtract = 109, Decimal = 110, Divide = 111,
  F1 = 112, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13,
  NumLock = 144, ScrollLock = 145,
  LeftShift = 160, RightShift = 161, LeftControl = 162, RightControl = 163,
  LeftAlt = 164, RightAlt = 165,
  Mute = 173, VolumeDown = 174, VolumeUp = 175,
  // Punctuation, named for the keys of a United Kingdom layout.
  Semicolon = 186, Equals = 187, Comma = 188, Minus = 189, Period = 190, Slash = 191,
  Apostrophe = 192, LeftBracket = 219, Backslash = 220, RightBracket = 221, Hash = 222,
  Grave = 223, IntlBackslash = 226,  // the key right of left Shift
  Last = 255,  // the highest key code; joystick controls start at 300
};
// clang-format on
}  // namespace vk
