// The settings slots and the defaults of a first run.
#include "state/settings.h"

#include "platform/keys.h"

namespace {
SettingsState Current;
}  // namespace

const SettingsState& Settings = Current;

void SetOption(int slot, int value) {
  Current.Options[slot] = value;
}

void SetControl(int slot, int code) {
  Current.KeyV[slot] = code;
}

void SetSlowSystemChosen(bool chosen) {
  Current.SlowSystemChosen = chosen;
}

void SetGuideOffered(bool offered) {
  Current.GuideOffered = offered;
}

void JudgeSlowSystem(bool slow) {
  if (slow && Current.Options[kOptSlowSystem] != 1) Current.SlowSystemChosen = false;
  Current.Options[kOptSlowSystem] = slow ? 1 : 0;
}

void SetDefaultSettings() {
  int* KeyV = Current.KeyV;
  KeyV[kSlotUp] = vk::Up;
  KeyV[kSlotDown] = vk::Down;
  KeyV[kSlotLeft] = vk::Left;
  KeyV[kSlotRight] = vk::Right;
  KeyV[kSlotAction] = vk::Z;
  KeyV[kSlotButton2] = vk::X;
  KeyV[kSlotButton3] = vk::C;
  KeyV[kSlotButton4] = vk::V;
  int* Options = Current.Options;
  Options[kOptWidth] = 800;
  Options[kOptHeight] = 600;
  Options[kOptFullScreen] = 0;
  Options[kOptSlowSystem] = 0;
  Current.SlowSystemChosen = false;
  Options[kOptMasterVolume] = Options[kOptSoundVolume] = Options[kOptMusicVolume] = 50;
}

void ResetSettingsState() {
  Current = SettingsState{};
}
