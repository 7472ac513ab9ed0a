// Drawing of the play screen: the field, the figure, the status line, the exit hints, the
// level tally and the "Game Over" card. It reads a world and never changes it; the camera is
// the screen's own. Nothing here allocates once a game is under way.
#pragma once

#include <string>
#include <vector>

#include "game/level.h"
#include "game/world.h"

// Where the play screen looks: cell (x, y) is drawn at x * 64 + scrollx, y * 64 + scrolly.
struct Camera {
  float aimx = 0, aimy = 0;        // target: the player's cell at the screen's centre
  float scrollx = 0, scrolly = 0;  // where it looks now
};

// Puts the camera on the player's cell at once (a new level).
void AimCamera(Camera& c, const LevelState& f);
// Covers an eighth of the way to the target, then aims at the player's cell: the camera
// follows one frame late.
void EaseCamera(Camera& c, const LevelState& f);

// The tiles.
void DrawField(const LevelState& f, const Camera& c);
// The figure at its cell plus its walking offset.
void DrawPlayer(const World& w, const Camera& c);
// Remaining steps of `Total`, counted tiles with lives, and `score`: the world's figures but
// for the level's total and the score, which stay those of the level drawn in this frame.
void DrawStatusLine(const World& w, int Total, int score);
// On the exit: "Z to End" when it can be taken, else the two red lines.
void DrawExitHint(bool can_end);
// The tally box and the lines its count `t` has reached.
void DrawTally(const World& w, int t);
// The "Game Over" card over whatever the frame holds, with `lines` (the score, its place)
// under it on a plate.
void DrawGameOverText(const std::vector<std::string>& lines);
