// What a player sees of a loss: tiles breaking up as they crumble, and the figure dropping
// into a hole while the "Game Over" card is up. Drawing only; the world's steps report when
// a tile crumbles and the play screen starts its animation here.
#pragma once

#include "game/play_draw.h"
#include "game/world.h"

// The crumbles a play screen is showing. A walk takes 8 steps, so at most three overlap.
struct Crumbles {
  struct Crumble {
    int x = 0, y = 0;
    int age = -1;  // frames shown; -1 for a free slot
  };
  Crumble slots[4];
};

// A crumble shown over cell (x, y) from the next frame drawn, for a third of a second.
void StartCrumble(Crumbles& c, int x, int y);
// Forgets every crumble (a new game or level).
void ClearCrumbles(Crumbles& c);
// Draws the crumbles in progress over the field and moves them on by one frame.
void DrawCrumbles(Crumbles& c, const Camera& camera);
// The fall: the figure's falling frames, each held kFallHold frames; kFallLength in all.
inline constexpr int kFallFrames = 3;
inline constexpr int kFallHold = 10;
inline constexpr int kFallLength = kFallFrames * kFallHold;

// The figure at its cell, `frame` frames after it stepped into the hole: it spins down and
// is gone after kFallLength frames, half a second.
void DrawFall(const World& w, const Camera& camera, int frame);
