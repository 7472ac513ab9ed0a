// Polled input: keyboard (Windows virtual-key codes), typed characters, mouse in virtual
// coordinates, up to four joysticks, and the window's close request.
#pragma once
#include <string>

namespace platform {

// Mouse buttons by the numbers the framework uses (also their key codes, see keys.h).
enum MouseButton : int { kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 3, kMouseLast = kMouseMiddle };

// Joystick axes in the order the framework names them.
enum Axis : int { kAxisX = 0, kAxisY, kAxisZ, kAxisU, kAxisV, kAxisR, kAxisCount };

// The standard layout of a known pad, the same on every make: buttons by place (south is
// the bottom face button, A on most pads), the d-pad also as the hat, the left stick as
// axes X and Y, the right stick as Z (across) and R (down), the left and right triggers as
// U and V (0 at rest, 1 pulled).
// clang-format off
enum PadButton : int {
  kPadSouth = 0, kPadEast, kPadWest, kPadNorth, kPadBack, kPadGuide, kPadStart,
  kPadLeftStick, kPadRightStick, kPadLeftShoulder, kPadRightShoulder,
  kPadUp, kPadDown, kPadLeft, kPadRight, kPadMisc,
  kPadPaddle1, kPadPaddle2, kPadPaddle3, kPadPaddle4,
  kPadButtons
};
// clang-format on

class Input {
 public:
  virtual ~Input() = default;

  // Takes in pending events. Flip and Delay call it; loops that neither flip nor sleep call
  // it themselves.
  virtual void PollSystem() = 0;

  // True while the key is held. A key pressed and released between two polls still reads
  // as held until the next poll, so a quick tap is never lost.
  virtual bool KeyDown(int code) = 0;
  // Presses of the key since the previous KeyHit of that key.
  virtual int KeyHit(int code) = 0;
  // The next typed character (Latin-1 code), 0 when the queue is empty.
  virtual int GetChar() = 0;
  // Forgets queued characters and key hits.
  virtual void FlushKeys() = 0;

  // Mouse buttons by MouseButton.
  virtual bool MouseDown(int button) = 0;
  virtual int MouseHit(int button) = 0;
  // The pointer in virtual-screen coordinates.
  virtual float VirtualMouseX() = 0;
  virtual float VirtualMouseY() = 0;
  virtual void MoveMouse(float virtual_x, float virtual_y) = 0;
  virtual void HideMouse() = 0;
  virtual void ShowMouse() = 0;

  // Joysticks by port 0 to 3. Pads come and go while the game runs; each keeps its port
  // while it is attached, and one attached again gets its old port back when that is free.
  // A port with nothing attached reads as a pad at rest with nothing held (its hat centred).
  //
  // The number of ports up to the highest one with a pad attached.
  virtual int JoyCount() = 0;
  // 0 while nothing is attached at the port; otherwise a number that changes with each
  // attachment there, so a reader tells a pad that arrived from the one it has seen.
  virtual int JoySerial(int port) = 0;
  // True when the pad is read in the standard layout below (its make is known, through
  // the built-in list or the player's mappings); false when it is read raw, by the numbers
  // its make gives its buttons and axes.
  virtual bool JoyStandard(int port) = 0;
  virtual std::string JoyName(int port) = 0;
  // Bit mask of the buttons the joystick has (bit b for button b).
  virtual int JoyButtonMask(int port) = 0;
  // Axis position, -1 to 1.
  virtual float JoyAxis(int port, int axis) = 0;
  // The hat as a fraction of a turn clockwise from up (0 up, 0.25 right ...), -1 centred.
  virtual float JoyHat(int port) = 0;
  virtual bool JoyDown(int button, int port) = 0;
  // Takes the mappings of pad makes (lines as SDL's game-controller database writes them;
  // lines for other systems are skipped) and reads pads they name in the standard layout
  // from then on. Returns the number of lines taken.
  virtual int AddJoyMappings(const std::string& text) = 0;

  // True once the user has asked the window to close.
  virtual bool AppTerminate() = 0;
};

}  // namespace platform
