// The high-score tables and the floating score pop-ups.
#pragma once

// Builds (and, when `draw` is set, draws) the table of one difficulty in the side panel.
int Graph(int sideleft, int sidewide, int mode, int level, int flags, bool draw);
// Draws and ages the floating score pop-ups.
void DrawScores();
