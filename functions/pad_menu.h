// Menus with a pad: any attached, switched-on pad moves and picks in the menus whatever its
// bindings. The d-pad or the left stick moves, the south button (A) picks, the east button
// (B) goes back; on a pad in the standard layout Start pauses a game and Back opens the
// options panel. A raw pad picks with its button 0 and goes back with its button 1.
#pragma once

enum class PadMenu { kUp, kDown, kLeft, kRight, kPick, kBack, kStart, kPanel, kCount };

// Notes this frame's presses; the frame hook calls it once per frame, first thing.
void ReadPadMenu();
// The action was pressed since the previous ReadPadMenu: each press counts for one frame.
bool PadPressed(PadMenu action);
// Any action pressed this frame.
bool AnyPadPressed();
// Forgets this frame's presses (a screen that has used a press for something else).
void ForgetPadPresses();
// Back to nothing held (for tests).
void ResetPadMenu();
