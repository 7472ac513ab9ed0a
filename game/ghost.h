// A ghost: a recorded game walked again beside the player's, level by level, in a world of
// its own. It starts each level when the player does: once the player reaches level N it is
// stepped on to the start of its own level N, and a ghost that got there first waits there.
// Nothing of the player's game reads it, so no tile, score, sound or replay byte depends on
// it; the play screen only draws its figure.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "game/replay.h"
#include "game/replay_check.h"
#include "game/world.h"

struct Ghost {
  std::string name;                // shown above its figure
  std::unique_ptr<Replay> replay;  // null: no ghost. On the heap, so the cursor's stays put
  std::unique_ptr<ReplayCursor> cursor;
  World world;
};

// Why `replay` cannot race a game of `difficulty` and catalogue number `week` (a daily run's
// of the day `daily`, 0 for none): other play rules, another game, difficulty or day, more
// steps than a replay holds or none; "" when it can.
std::string GhostRefusal(const Replay& replay, int difficulty, int week, int daily = 0);

// The ghost of `replay` named `name`, at the start of its first level; no ghost, with the
// reason in Debug.txt, when the replay cannot race this game.
Ghost MakeGhost(const Replay& replay, const std::string& name, int difficulty, int week,
                int daily = 0);
// As MakeGhost, from a replay's bytes (a damaged file is refused with its reason).
Ghost GhostFromBytes(std::string_view bytes, const std::string& name, int difficulty, int week,
                     int daily = 0);

// After a step of the player's game that began on `level_before` and ended on `level_after`:
// a ghost on the level the step began on takes its next step too, then one behind the
// player's level is stepped on to that level's start. The catching up is bounded by the
// replay's length.
void StepGhost(Ghost& g, int level_before, int level_after);

// The ghost walks the player's level `level` now: it has steps left, its game has not
// ended and it is on that level.
bool GhostOn(const Ghost& g, int level);
