// Joystick control codes by name. A code is joy::kBase + joy::kStride x joystick + control,
// for joysticks 1 to joy::kSticks; the setup file's "Key=slot,code" lines hold these numbers, so
// they never change.
#pragma once

namespace joy {

inline constexpr int kSticks = 4;
inline constexpr int kBase = 250;
inline constexpr int kStride = 50;

// Control numbers within a joystick's block.
inline constexpr int kYLow = 0, kYHigh = 1, kXLow = 2, kXHigh = 3, kZLow = 4, kZHigh = 5;
inline constexpr int kULow = 6, kUHigh = 7, kVLow = 8, kVHigh = 9, kRLow = 10, kRHigh = 11;
inline constexpr int kAxisEnd = 12;  // controls below this are axis directions, two per axis
inline constexpr int kHatUp = 20, kHatLeft = 23, kHatRight = 25, kHatDown = 28;
inline constexpr int kButton0 = 30;  // button b is kButton0 + b
inline constexpr int kButtons = 20;  // buttons 0 to 19 have codes

}  // namespace joy

// The code of `control` on joystick `stick` (1 to joy::kSticks).
constexpr int JoyCode(int stick, int control) {
  return joy::kBase + joy::kStride * stick + control;
}
// The first joystick code, and the first past the last joystick's block.
constexpr int kFirstJoyCode = JoyCode(1, 0);
constexpr int kEndJoyCode = JoyCode(joy::kSticks + 1, 0);

// The joystick a code names (1 up; values above kSticks for codes past the table) and its
// control number. Meaningful for codes from kFirstJoyCode on.
constexpr int JoyStickOf(int code) { return (code - joy::kBase) / joy::kStride; }
constexpr int JoyControlOf(int code) { return code % joy::kStride; }
