// Playing a replay in a world of its own: the watch view steps one a frame, the maintenance
// tool and the score server check one as fast as it goes. A check touches nothing but its
// own world, so any number run at once, on any threads.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "game/replay.h"
#include "game/world.h"

// Where a replayed game got to.
struct ReplayOutcome {
  int64_t score = 0;
  int level = 1;
  int64_t steps = 0;     // steps played
  bool ended = false;    // the game ended (lost or quit), as a recorded game does
  bool left = false;     // the watcher left with Escape before the end
  bool quit = false;     // the record's Quit: it ended in a hole or by Quit (kGameQuit)
  bool stopped = false;  // the check was stopped before the end (its time ran out)
};

// Steps `w` with the replay's next controls. A replay that ended by Quit quits after its
// last step, as the pause menu did.
StepEvents StepReplay(World& w, ReplayCursor& cursor);

// What `w`, stepped by `cursor`, got to.
ReplayOutcome OutcomeOf(const World& w, const ReplayCursor& cursor);

struct ReplayCheck {
  std::string error;      // why the replay was refused; "" when it was played
  Replay replay;          // as read
  ReplayOutcome outcome;  // what playing it gave

  bool ok() const { return error.empty(); }
  // The game ended where the header says, with its score and level.
  bool Matches() const;
};

// Asked every few thousand steps of a check; true stops it (outcome.stopped).
using StopCheck = std::function<bool()>;

// Reads `bytes` and plays them as the game of catalogue number `week`, to the game's end or
// the replay's last step. Time and memory are bounded by the replay's limits
// (kMaxReplayBytes, kMaxReplaySteps) and by `stop`.
ReplayCheck CheckReplay(std::string_view bytes, int week, const StopCheck& stop = {});

// The seconds of play `steps` logic steps are.
double ReplaySeconds(int64_t steps);
