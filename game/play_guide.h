// What the play screen shows to find one's way on a level: the whole field at its start
// (then the camera easing in to the figure), the exit's glow once it works, and an arrow at
// the window's edge toward the exit while it is out of sight. Drawing only; it reads the
// field and never changes it.
#pragma once

#include "game/level.h"
#include "game/play_draw.h"

inline constexpr int kOverviewFrames = 120;  // the whole field, then the way in: 2 s

// A level's guide, started with the level.
struct Guide {
  bool overviews = true;       // the level's start shows the whole field
  int level_frames = 0;        // frames shown since the level began
  int overview = -1;           // frame of the overview, -1 when none is showing
  Camera fit;                  // the camera that shows the whole field
  int exit_x = -1, exit_y = -1;  // the exit's cell; -1 when the field has none
  int open_frames = -1;        // frames since the exit opened, -1 while it is shut
};

// A new level: its banner from the start, the overview when g.overviews, its exit shut.
void StartGuide(Guide& g, const LevelState& f);
inline bool InOverview(const Guide& g) { return g.overview >= 0; }
// Puts the camera where the overview's frame shows and counts the frame; its last frame
// leaves the camera on the figure as AimCamera does.
void OverviewCamera(Guide& g, const LevelState& f, Camera& c);
// The overview ends now: the camera goes to the figure.
void EndOverview(Guide& g, const LevelState& f, Camera& c);
// The exit works from now on.
inline void OpenExit(Guide& g) { g.open_frames = 0; }
// One frame shown.
void TickGuide(Guide& g);

// A light pulsing on the exit: gold once it works, pale while the overview shows it.
void DrawExitGlow(const Guide& g, const Camera& c);
// While the exit lies out of sight, an arrow inside the window's edge pointing at it: gold
// once the exit works, white before.
void DrawExitArrow(const Guide& g, const Camera& c);
