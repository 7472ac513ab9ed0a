// Drawing of the play screen: the field, the figure, the status line, the exit hints, the
// level tally and the "Game Over" card. It reads a world and never changes it; the camera is
// the screen's own. Nothing here allocates once a game is under way.
#pragma once

#include <string>
#include <vector>

#include "game/level.h"
#include "game/world.h"

inline constexpr int kBannerFrames = 90;  // "Level N" stays 1.5 s, fading at its end

// Where the play screen looks: cell (x, y) is drawn at x * 64 * zoom + scrollx,
// y * 64 * zoom + scrolly.
struct Camera {
  float aimx = 0, aimy = 0;        // target: the player's cell at the screen's centre
  float scrollx = 0, scrolly = 0;  // where it looks now
  float zoom = 1;  // below 1 only while a level's start shows the whole field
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
// A ghost's figure where its world has it, on the player's camera: tinted blue and half
// transparent, with `name` (if any) on a small plate above it. Its own tiles are never drawn.
void DrawGhost(const World& ghost, const std::string& name, const Camera& c);
// The level with what is left to clear before the exit works ("Clear N more", then
// "Exit open"), the lives as a count and a row of figures, and `score`: the world's figures
// but for the score, which stays that of the level drawn in this frame.
void DrawStatusLine(const World& w, int score);
// "Level N" over the field for kBannerFrames after the level began, fading at the end;
// nothing later.
void DrawLevelBanner(int level, int frames);
// While the whole field is shown, how to go on to play.
void DrawOverviewHint();
// How far the status line's middle keeps from the window's top, and the score's from its
// bottom.
int StatusInset();
// On the exit: "Z to End" when it can be taken, else the two red lines.
void DrawExitHint(bool can_end);
// `text` on a plate in the band between the status line and the tally's first line, in the
// largest of the play screen's fonts that fits there and across the window: it covers
// neither, nor the figure at the centre.
void DrawBanner(const std::string& text);
// The tally box and the lines its count `t` has reached; the level's score counts up to its
// figure and then stays for the tally's last two seconds.
void DrawTally(const World& w, int t);
// The window's edge in red, at `strength` (0 to 1) of its full colour: a life was lost.
void DrawLossFlash(float strength);
// The "Game Over" card over whatever the frame holds, with `lines` (the score, its place)
// under it on a plate.
void DrawGameOverText(const std::vector<std::string>& lines);
