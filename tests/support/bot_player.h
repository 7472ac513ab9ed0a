// A player for tests: it looks at a world before each walk, as a person does, so its games
// last and reach later levels. Each seed plays differently.
#pragma once
#include <cstdint>

#include "game/replay.h"
#include "game/world.h"
#include "state/random.h"

namespace testing_support {

class BotPlayer {
 public:
  explicit BotPlayer(int64_t seed) { rng_.SeedRnd(seed); }
  // The controls for the world's next step: a direction tapped every tenth step, mostly onto a
  // tile that holds, now and then anywhere; on the way to the exit once it can be taken, and
  // the action there.
  uint8_t Controls(const World& w);

 private:
  RandomState rng_;
  int wait_ = 0;  // steps until the next tap
};

// A game played by BotPlayer(seed) on `difficulty` and recorded, quit from the pause menu
// after `most_steps` if it has not ended by then.
Replay BotReplay(int64_t seed, int difficulty, int64_t most_steps);
// The same from the new world `w` (a daily run's, say).
Replay BotReplayOf(World w, int64_t seed, int64_t most_steps);

}  // namespace testing_support
