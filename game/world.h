// The game world: everything that decides a game, as one value, and the one function that
// advances it by a step. Nothing here draws, sounds, reads a clock or touches a file: the
// play screen (game/play.cpp) draws a world from a const reference and plays what its steps
// report, a replay check plays one as fast as it goes, and any number of worlds live side by
// side, on any threads, each on its own.
#pragma once
#include <cstdint>

#include "game/level.h"
#include "game/replay.h"
#include "state/app.h"
#include "state/random.h"

// How a game ended (World::endofgame).
inline constexpr int kGameOn = 0;
inline constexpr int kGameOutOfLives = 1;
inline constexpr int kGameQuit = 99;  // walked into a hole, or Quit in the pause menu

inline constexpr int kLives = 10;
inline constexpr int kEndBelow = 20;   // the exit works once fewer steps than this remain
inline constexpr int kTallyEnd = 260;  // the tally's last count: the next level is made

struct World {
  LevelState field;  // the level being played, the player's cell on it
  int difficulty = 0;  // 0 Easy, 1 Medium, 2 Hard
  int daily = 0;       // the day (YYYYMMDD) of a daily run's levels; 0 for the difficulty's
  RandomState rng;     // the world's own generator; each level reseeds it

  int pox = 0, poy = 0;  // the figure's offset from its cell while walking, -64 to 64
  int score = 0;         // raised only when a level is finished
  int TotalKills = 0;    // counted crumbled tiles of the finished levels
  int Level = 1;
  int endofgame = kGameOn;
  int endoflevel = 0;  // 0 playing, 1 the step the exit was taken, 2 to 260 the level tally
  int panim = 0;       // walking: a Direction (game/direction.h), 0 standing
  int pstp = 0;        // walk animation counter, 0 to 8
  int planded = 0;     // 1 in the step after a step ended: the cell left is lowered then
  int pwx = 0, pwy = 0;  // the cell the last completed step started from
  int pause = 0;         // steps before held directions are read again
  int LeftOver = 0;      // the sum of (value - 1) over the tiles 2 to 6, at this step's start
  int LeftOverOn = 0;    // the number of tiles 1 to 6, at this step's start
  int Killed = 0;        // counted crumbled tiles of this level
  int Lives = kLives;
  bool fell = false;     // the game ended in a hole
  int Mybadges = 0;      // badge bits earned in this game (no rule of this game gives one)
  int MyBest[kBestSlots + 1] = {};  // copied into its score record; never written by this game
  int64_t steps = 0;     // steps taken

  bool recording = false;       // each step's controls go into `replay`
  bool recording_full = false;  // the game outgrew a replay: it has none
  Replay replay;
};

// What happened in one step, for the play screen to show and sound. At most one of each:
// a step lands at most one walk.
enum class ExitHint : uint8_t { kNone, kCanEnd, kNeedLess };
struct StepEvents {
  bool landed = false;    // the walk that ended last step left its cell behind (the click)
  bool crumbled = false;  // and that cell crumbled into a hole
  int crumble_x = 0, crumble_y = 0;
  bool life_lost = false;  // a crumble was counted in this step's tally of losses: a life went
  bool fell = false;      // the figure walked into a hole; the game is over
  ExitHint exit = ExitHint::kNone;  // the figure stands on the exit
  bool exit_taken = false;          // the level is finished: its tally starts (the chime)
  int tally = 0;                    // the tally's count after this step, 0 when none shows
  bool new_level = false;           // the next level was made; the figure is on its start
  bool exit_opened = false;  // from this step on fewer than kEndBelow steps remain: the exit works
};

// A new game of `difficulty` (0 to 2) on its first level.
World NewWorld(int difficulty);
// A new daily run (game/daily.h) of the day `date` (YYYYMMDD) on its first level.
World NewDailyWorld(int date);
// A new world for the game `replay` recorded: its daily run or its difficulty.
World NewReplayWorld(const Replay& replay);

// From now on the world's steps go into world.replay, whose header gets this build, `week`
// and the slow-system flag.
void StartRecording(World& w, int week, bool slow_system);

// One step of 1/60 s with `controls` (ControlBit) held. Does nothing once the game is over.
StepEvents StepWorld(World& w, uint8_t controls);

// The pause menu's Quit, chosen after the last step: the game ends as in a hole.
void QuitWorld(World& w);

inline bool WorldEnded(const World& w) { return w.endofgame != kGameOn; }

// Points added to the score outside the rules (the framework's Gimme).
void AddWorldScore(World& w, int points);

// What a finished level adds to the score.
inline int LevelScore(int LeftOver, int Killed) { return 5000 - (LeftOver * 50 + Killed * 250); }

// The recorded game with its ending filled in; no steps when the world was not recorded or
// outgrew a replay.
Replay RecordedReplay(const World& w);
