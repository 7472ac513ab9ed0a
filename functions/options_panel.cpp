// The options panel. Until the panel is built it stays out of sight, so the title screen's
// start test (which waits for the panel to be away) works as it will with the panel.
#include "functions/options_panel.h"

OptionsPanelState OptionsPanel;

void Option() {}
