// Checking a replay: its bytes are read and played through the play loop on the headless
// back-end, as fast as it goes, with no asset loaded (nothing that decides a score needs
// one). For the maintenance tool and the score server.
#pragma once
#include <string>
#include <string_view>

#include "game/play.h"
#include "game/replay.h"

struct ReplayCheck {
  std::string error;      // why the replay was refused; "" when it was played
  Replay replay;          // as read
  ReplayOutcome outcome;  // what playing it gave

  bool ok() const { return error.empty(); }
  // The game ended where the header says, with its score and level.
  bool Matches() const;
};

// Reads and plays `bytes`. Installs the headless back-end and resets the game's state first;
// the play loop keeps its state in globals, so a process checks one replay at a time. Time
// and memory are bounded by the replay's limits (kMaxReplayBytes, kMaxReplaySteps).
ReplayCheck CheckReplay(std::string_view bytes);

// The seconds of play `steps` logic steps are.
double ReplaySeconds(int64_t steps);
