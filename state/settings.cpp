// The settings slots and the defaults of a first run.
#include "state/settings.h"

SettingsState Settings;

void SetDefaultSettings() {
  int* KeyV = Settings.KeyV;
  KeyV[0] = 38;
  KeyV[8] = 40;
  KeyV[3] = 37;
  KeyV[5] = 39;
  KeyV[10] = 90;
  KeyV[11] = 88;
  KeyV[12] = 67;
  KeyV[13] = 86;
  int* Options = Settings.Options;
  Options[5] = 800;
  Options[6] = 600;
  Options[1] = 0;
  Options[7] = 0;
  Options[11] = Options[12] = Options[13] = 50;
}
