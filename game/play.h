// The play loop: one whole game, from level 1 until the game is over.
#pragma once
#include <cstdint>

struct Replay;

// The state of the game in progress. PlayGame resets it when a game starts and leaves it as
// the game ended, so the figures stay readable afterwards.
// Written by game/play.cpp; the frame's tile counts and the walk animation's wrap by
// game/play_draw.cpp.
struct PlayState {
  int pox = 0, poy = 0;  // the figure's offset from its cell while walking, -64 to 64
  int score = 0;         // raised only when a level is finished
  int TotalKills = 0;    // counted crumbled tiles of the finished levels

  int Level = 1;
  int endofgame = 0;  // 0 playing, 1 the lives ran out, kPauseQuit a hole or Quit in the pause menu
  int endoflevel = 0;  // 0 playing, 1 the frame the exit was taken, 2 to 260 the level tally
  int panim = 0;       // walking: a Direction (game/direction.h), 0 standing
  int pstp = 0;        // walk animation counter, 0 to 8
  int planded = 0;     // 1 in the frame after a step ended: the cell left is lowered then
  int pwx = 0, pwy = 0;  // the cell the last completed step started from
  int pause = 25;        // frames before held direction keys are read again
  int LeftOver = 0;      // this frame's sum of (value - 1) over the tiles 2 to 6
  int LeftOverOn = 0;    // this frame's number of tiles 1 to 6
  int Killed = 0;        // counted crumbled tiles of this level
  int Lives = 10;
  bool fell = false;     // the game ended in a hole: the card shows the figure falling
  int MyBest[31] = {};   // copied into each new score record; entry 30 marks a completed game
};

extern PlayState Play;

// What a finished level adds to the score.
inline int LevelScore(int LeftOver, int Killed) { return 5000 - (LeftOver * 50 + Killed * 250); }

// Adds points to the score of the game in progress (the framework's Gimme, through its hook).
void AddPlayScore(int points);

// Plays a game and returns when it is over (the record has been added by then). The game is
// recorded: LastGameReplay() holds it afterwards.
void PlayGame();

// The replay of the game PlayGame played last: no steps before the first game, and none for
// a game longer than a replay holds.
const Replay& LastGameReplay();

// Where a replayed game got to.
struct ReplayOutcome {
  int64_t score = 0;
  int level = 1;
  int64_t steps = 0;   // steps played
  bool ended = false;  // the game ended (lost or quit), as a recorded game does
  bool left = false;   // the watcher left with Escape before the end
  bool quit = false;   // the record's Quit: it ended in a hole or by Quit (kPauseQuit)
};

// Plays `replay` through the play loop, its controls in place of the player's, and adds no
// record. `watch` false: nothing paced, no frame hook, no music or card, as fast as it goes
// (a check of the score). `watch` true: drawn and paced as a game, with the card at the end;
// Space doubles the speed and back, Escape leaves; where it got to is logged. Play, Field, the
// difficulty and the random generator are left as they were before.
ReplayOutcome PlayReplay(const Replay& replay, bool watch);
