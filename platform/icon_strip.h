// The framework's icon strip Common/icons.png: what each frame is for. tools/assetgen draws
// the strip from these numbers and the framework shows its frames by them, so the two agree.
#pragma once

namespace icons {

inline constexpr int kSize = 16;    // a frame's width and height in pixels
inline constexpr int kFrames = 64;  // frames in the strip

// Frames with a role in the framework; the others are free for a game's own use.
// clang-format off
enum Frame : int {
  kEngineSprite = 0,   // the engine test's measuring sprite
  kKeyCap = 3,         // a key binding's cap, its label drawn over it
  kGraphPoint = 7,     // a point of the score graph
  kJoyDirection = 8, kJoyAxis = 9, kJoyButton = 10,  // a joystick binding: hat, axis, button
  kResolution = 11,    // 4:3, then wide screen
  kWindow = 13,        // windowed, then full screen
  kChoice = 18,        // a setting's choices, one frame each from here (three)
  kSliderLeft = 21, kSliderRight = 22, kSliderKnob = 23,
  kAudioDriver = 24,   // the audio drivers, one frame each from here (six)
  kPointer = 63,       // the mouse pointer
};
// clang-format on

}  // namespace icons
