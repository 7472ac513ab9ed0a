// The best route through a level: the walk that reaches the exit with fewer than 20 steps
// left and crumbles the fewest tiles. It searches a model of the field a walk at a time (a
// move is one cell), with the rules of game/world.cpp: leaving a tile lowers it, a tile left
// at 1 crumbles into a hole, holes are never entered, the exit never changes, the first tile
// to crumble in a level is free. The search is bounded by nodes and memory and says how sure
// it is. Nothing here draws, reads a clock or touches a file.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/direction.h"
#include "game/level.h"

// The bounds of one search.
struct SolveLimits {
  int64_t max_nodes = 4'000'000;  // fields looked at for each count of lives tried
  int table_bits = 20;            // fields remembered: 1 << table_bits (4 to 24), 16 bytes each
  int max_lives = 30;             // routes costing more are not looked for
  std::function<bool()> stop;     // asked every few thousand fields; true stops the search
};

// What stopped a search that is not exhaustive.
enum class SolveBound : uint8_t { kNone, kNodes, kStopped, kLives };

struct Solution {
  bool found = false;
  std::vector<Direction> moves;  // from the start cell to the exit, which is then taken
  int crumbles = 0;              // tiles the route crumbles
  int lives_lost = 0;            // crumbles but the first
  // The fewest lives any route can cost, as the search proved it: lives_lost when the route
  // is proven best.
  int lives_floor = 0;
  // Found: no route costs fewer lives. Not found: no route reaches the exit at all.
  bool exhaustive = false;
  SolveBound bound = SolveBound::kNone;  // why a search that is not exhaustive stopped
  int64_t nodes = 0;                     // fields looked at, over all counts of lives tried
};

// The best route over `field` from its player's cell (any field, a generated level or not).
Solution SolveField(const LevelState& field, const SolveLimits& limits = {});

// The best route through level `level` (1 up) of `difficulty` (0 Easy, 1 Medium, 2 Hard).
Solution SolveLevel(int level, int difficulty, const SolveLimits& limits = {});

// A route as letters, "U D L R" with spaces between.
std::string RouteText(const std::vector<Direction>& moves);

// The controls, one per world step (game/world.h), that walk `moves` tap by tap from a new
// level's start and then hold the action control on the exit for `action_steps` steps.
std::vector<uint8_t> RouteControls(const std::vector<Direction>& moves, int action_steps);
