// The settings slots and the defaults of a first run.
#include "state/settings.h"

#include "platform/keys.h"

SettingsState Settings;

// Sets only player 1's controls, where (p - 1) * 20 + s is just s; every slot not assigned here
// keeps its value.
void SetDefaultSettings() {
  int* KeyV = Settings.KeyV;
  KeyV[kSlotUp] = vk::Up;
  KeyV[kSlotDown] = vk::Down;
  KeyV[kSlotLeft] = vk::Left;
  KeyV[kSlotRight] = vk::Right;
  KeyV[kSlotAction] = vk::Z;
  KeyV[kSlotButton2] = vk::X;
  KeyV[kSlotButton3] = vk::C;
  KeyV[kSlotButton4] = vk::V;
  int* Options = Settings.Options;
  Options[kOptWidth] = 800;
  Options[kOptHeight] = 600;
  Options[kOptFullScreen] = 0;
  Options[kOptSlowSystem] = 0;
  Settings.SlowSystemChosen = false;
  // Master and sound volume multiply, so the jingle plays at 0.5 * 0.5 = 0.25 by default.
  Options[kOptMasterVolume] = Options[kOptSoundVolume] = Options[kOptMusicVolume] = 50;
}
