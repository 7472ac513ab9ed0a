// Controls by code and slot: keyboard keys, joystick axes, hats and buttons.
//
// Codes 1 to 255 are keys (Windows virtual-key codes); 250 + 50 x joystick + control names a
// joystick control (controls 0-11 axes low/high, 20/25/28/23 hat up/right/down/left,
// 30-49 buttons 0-19).
#pragma once
#include <string>

// Written only by functions/input_map.cpp.
struct JoystickState {
  int StickCount = 0;
  std::string Stick[5];
  int StickBut[5] = {};
  int StickHat[5] = {};
  int StickOn[5] = {};
  float StickX[5] = {}, StickY[5] = {}, StickZ[5] = {};
  float StickU[5] = {}, StickV[5] = {}, StickR[5] = {};
};

extern JoystickState Sticks;

// Reads the attached joysticks (at most four) and their rest positions.
void EnumerateJoysticks();

// 1 while the control is held.
int key(int fk);
// key(KeyV[(p - 1) * 20 + v]).
int PlayKey(int v, int p);
// The control being pressed now, for rebinding; 0 when none or while F11 or F12 is held.
int GetKey();
std::string KeyName(int fj);
// Alt+F4 held: the system's close shortcut, which ends the run from any screen.
bool CloseKeysHeld();
// Pointer strictly inside the rectangle, this frame (Mousein) or the previous (MouseWasin).
int Mousein(int fx, int fy, int fw, int fh);
int MouseWasin(int fx, int fy, int fw, int fh);
