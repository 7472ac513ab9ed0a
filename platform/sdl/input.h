// Keyboard, typed characters, mouse, joysticks and the close request from SDL's events.
#pragma once
#include <SDL.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/keys.h"
#include "platform/sdl/graphics.h"
#include "platform/sdl/pads.h"

namespace platform::sdl {

class SdlInput : public Input {
 public:
  // `graphics` gives the window and the virtual resolution for the pointer.
  explicit SdlInput(SdlGraphics& graphics);
  ~SdlInput() override = default;

  void PollSystem() override;
  // Takes in one event; PollSystem feeds every pending one through here.
  void HandleEvent(const SDL_Event& event);
  // Flip calls this once the frame is on screen: a tap nobody read in the frame after it
  // ends here.
  void FrameShown();
  // The window was made anew (or closed): a release that happened meanwhile went to no
  // window of ours, so held keys and buttons are checked against the real ones from now on.
  void WindowChanged();

  bool KeyDown(int code) override;
  int KeyHit(int code) override;
  int GetChar() override;
  void FlushKeys() override;

  bool MouseDown(int button) override;
  int MouseHit(int button) override;
  float VirtualMouseX() override;
  float VirtualMouseY() override;
  void MoveMouse(float virtual_x, float virtual_y) override;
  void HideMouse() override;
  void ShowMouse() override;

  int JoyCount() override { return pads_.Count(); }
  int JoySerial(int port) override { return pads_.Serial(port); }
  bool JoyStandard(int port) override { return pads_.Standard(port); }
  std::string JoyName(int port) override { return pads_.Name(port); }
  int JoyButtonMask(int port) override { return pads_.ButtonMask(port); }
  float JoyAxis(int port, int axis) override { return pads_.Axis(port, axis); }
  float JoyHat(int port) override { return pads_.Hat(port); }
  bool JoyDown(int button, int port) override { return pads_.Down(button, port); }
  int AddJoyMappings(const std::string& text) override { return pads_.AddMappings(text); }

  bool AppTerminate() override { return terminate_; }

 private:
  // A key or button: held now, presses not yet counted, and a press kept as held after its
  // release until a read has seen it (or the frame after it has been shown), so a tap
  // shorter than a frame's pacing wait is never lost however often that wait polls.
  struct Switch {
    bool down = false;
    bool latched = false;
    bool seen = false;  // a read saw the latched press; the next poll ends it
    int frames = 0;     // frames shown since the press while latched
    int hits = 0;
  };
  static void Press(Switch& s);
  static bool Held(Switch& s);
  static void EndSeenPress(Switch& s);
  void PushChar(int c);
  // Ends the holds that the keyboard and the pointer no longer have; see WindowChanged.
  void CheckHolds();

  SdlGraphics& graphics_;
  std::array<Switch, vk::Last + 1> keys_{};  // keys at their codes
  std::array<Switch, kMouseLast + 1> buttons_{};  // mouse buttons at their numbers
  std::deque<int> chars_;
  int mouse_x_ = 0, mouse_y_ = 0;    // window pixels
  SdlPads pads_;
  bool terminate_ = false;
  // Set when a release may have been lost (the window was made anew or lost the focus);
  // cleared once nothing is held any more.
  bool check_holds_ = false;
  Uint64 last_check_ms_ = 0;
};

}  // namespace platform::sdl
