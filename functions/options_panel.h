// The options panel that slides over any screen.
#pragma once

// Slide position; below -250 the panel is out of sight.
extern int optin;

// Animates, draws and handles the panel; called by the frame hook every frame.
void Option();
