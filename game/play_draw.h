// Drawing of the play screen: the field, the figure, the status line, the exit hints, the
// level tally and the "Game Over" card. Nothing here allocates once a game is under way.
#pragma once

// Draws the tiles and recounts Play.LeftOver and Play.LeftOverOn from them.
void DrawField();
// Draws the figure at its cell plus its walking offset; wraps Play.pstp after frame 8.
void DrawPlayer();
// Remaining steps, counted tiles with lives, and the score (Play.Killed and Lives set first).
void DrawStatusLine();
// On the exit: "Z to End" when it can be taken, else the two red lines.
void DrawExitHint(bool can_end);
// The tally box and the lines Play.endoflevel has reached.
void DrawTally();
// The "Game Over" card between two flips.
void DrawGameOver();
// The card's text alone, over whatever the frame holds.
void DrawGameOverText();
