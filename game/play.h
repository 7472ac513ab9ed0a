// The play screen: the player's game, from level 1 until it is over, and watched replays.
// Each is a world (game/world.h) of its own, stepped once a frame by the player's controls or
// a replay's, drawn, sounded and paced here.
#pragma once
#include <cstdint>

#include "game/ghost.h"
#include "game/play_draw.h"
#include "game/play_effects.h"
#include "game/play_guide.h"
#include "game/replay.h"
#include "game/replay_check.h"
#include "game/world.h"

// A world on the screen: the world and what the screen keeps of it.
struct PlayScreen {
  World world;
  Camera camera;
  Crumbles crumbles;
  Guide guide;
  uint8_t controls = 0;  // the player's controls as last read: a new press ends an overview
  int loss_flash = 0;        // frames left of the red edge that marks a lost life
  bool tally_skip_ready = false;  // the tally's skip keys were seen up since it began
  Ghost* ghost = nullptr;  // racing this world, drawn only; none when null
};

// The player's game while PlayGame runs, null otherwise: the framework's Gimme adds to it,
// tests watch it.
PlayScreen* GameInProgress();
// The player's game in progress, or the last one played.
const PlayScreen& LastGame();

// Adds points to the score of the game in progress (the framework's Gimme, through its hook).
void AddPlayScore(int points);

// Whether the player's games open each level with the whole field (on in a fresh process).
// Tests that script a game by its frames turn it off, so the world steps from the first.
void SetLevelOverviews(bool on);

// Plays a game on the title screen's difficulty and returns when it is over (the record has
// been added by then). The game is recorded: LastGameReplay() holds it afterwards. A ghost
// races it: the one handed to RaceGhost, else, for a daily run with the day's leader chosen
// (kGhostLeader), the leader's replay fetched from the score server (DailyLeaderGhost), else
// the best local record of the run that has a replay.
void PlayGame();

// The next game's ghost instead of the best local record's (MakeGhost, GhostFromBytes);
// one without a replay means none. Used by the next PlayGame only.
void RaceGhost(Ghost ghost);
// The ghost of the game in progress or the last one.
const Ghost& LastGhost();
// No ghost racing or chosen, as in a fresh process.
void ForgetGhost();

// The replay of the game PlayGame played last: no steps before the first game, and none for
// a game longer than a replay holds.
const Replay& LastGameReplay();

// Shows `replay` drawn and paced as a game, with the card at the end, and adds no record;
// Space doubles the speed and back, Escape leaves; where it got to is logged.
ReplayOutcome WatchReplay(const Replay& replay);

// A world of its own on the screen, driven as the player's game is but without its record,
// pause menu or card (the guided level, game/guide.h): StartShownWorld readies the screen,
// StepShownWorld draws a frame's scene, steps the world with player 1's controls and shows
// what the step did; the caller ends the frame.
void StartShownWorld(PlayScreen& s);
StepEvents StepShownWorld(PlayScreen& s);
