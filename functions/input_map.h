// Controls by code and slot: keyboard keys, joystick axes, hats and buttons.
//
// Codes 1 to 255 are keys (Windows virtual-key codes, platform/keys.h); JoyCode(joystick,
// control) names a joystick control (functions/joy_codes.h).
#pragma once
#include <string>

#include "functions/joy_codes.h"

// Entries 1 to 4 for the joysticks at ports 0 to 3 (entry 0 unused).
struct JoystickState {
  int StickCount = 0;  // the highest entry with a joystick attached now
  std::string Stick[5];
  int StickBut[5] = {};
  int StickHat[5] = {};
  int StickOn[5] = {};  // the player's switch; 1 on each arrival
  float StickX[5] = {}, StickY[5] = {}, StickZ[5] = {};
  float StickU[5] = {}, StickV[5] = {}, StickR[5] = {};
  // Pads come and go: 1 while attached; 1 when read in the standard layout (kept after the
  // pad leaves, so its bindings keep their names); the platform's serial last read.
  int StickIn[5] = {};
  int StickPad[5] = {};
  int StickSerial[5] = {};
};

// Read-only: EnumerateJoysticks, SyncJoysticks and FlipStick change it.
extern const JoystickState& Sticks;

// Reads the attached joysticks (at most four) and their rest positions.
void EnumerateJoysticks();
// Takes in pads plugged in or pulled out since the last call (the frame hook calls it every
// frame): an arrival's name, buttons, hat and rest positions are read; a pad that left
// reads as nothing held.
void SyncJoysticks();
// Switches joystick n (1 to 4) off, or on again: the player's switch in the options panel.
void FlipStick(int n);
// No joystick read, as at the start of a run (for tests).
void ResetJoystickState();
// Gives the platform the player's pad mappings from "gamecontrollerdb.txt" beside the setup
// file, when there is one, and logs how many were taken.
void LoadPadMappings();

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
