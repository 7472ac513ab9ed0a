// What a player sees of a loss: tiles breaking up as they crumble, and the figure dropping
// into a hole while the "Game Over" card is up. Drawing only; the play loop's rules and
// timings do not depend on it.
#pragma once

// A crumble shown over cell (x, y) from the next frame drawn, for a third of a second.
void StartCrumble(int x, int y);
// Forgets every crumble (a new game or level).
void ClearCrumbles();
// Draws the crumbles in progress over the field and moves them on by one frame.
void DrawCrumbles();
// The figure at its cell, `frame` frames after it stepped into the hole: it spins down and
// is gone after half a second.
void DrawFall(int frame);
