// The options panel that slides over any screen.
#pragma once

// Written only by functions/options_panel.cpp.
struct OptionsPanelState {
  int optin = -300;  // slide position; below -250 the panel is out of sight
};

extern OptionsPanelState OptionsPanel;

// Animates, draws and handles the panel; called by the frame hook every frame.
void Option();
