// Polled input: keyboard (Windows virtual-key codes), typed characters, mouse in virtual
// coordinates, up to four joysticks, and the window's close request.
#pragma once
#include <string>

namespace platform {

// Mouse buttons by the numbers the framework uses.
enum MouseButton : int { kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 3 };

// Joystick axes in the order the framework names them.
enum Axis : int { kAxisX = 0, kAxisY, kAxisZ, kAxisU, kAxisV, kAxisR, kAxisCount };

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

  // Joysticks by port 0 to 3.
  virtual int JoyCount() = 0;
  virtual std::string JoyName(int port) = 0;
  // Bit mask of the buttons the joystick has (bit b for button b).
  virtual int JoyButtonMask(int port) = 0;
  // Axis position, -1 to 1.
  virtual float JoyAxis(int port, int axis) = 0;
  // The hat as a fraction of a turn clockwise from up (0 up, 0.25 right ...), -1 centred.
  virtual float JoyHat(int port) = 0;
  virtual bool JoyDown(int button, int port) = 0;

  // True once the user has asked the window to close.
  virtual bool AppTerminate() = 0;
};

}  // namespace platform
