// The field as the route search sees it (game/solve.h): its tiles as a list of cells with
// their neighbours, and the rules of a move on it.
#pragma once
#include <array>
#include <deque>
#include <vector>

#include "game/direction.h"
#include "game/level.h"

namespace solve {

inline constexpr int kNone = -1;
inline constexpr int kFar = 1 << 20;  // no way

// What a tile adds to the steps that remain (World::LeftOver).
inline int LeftOverOf(int v) { return v > 1 && v <= kTileMax ? v - 1 : 0; }

struct RouteField {
  std::vector<int> value;                // by cell; 0 once crumbled
  std::vector<bool> exit;                // by cell
  std::vector<bool> odd;                 // by cell: x + y is odd (neighbours differ)
  std::vector<std::array<int, 5>> next;  // the cell a move leads to, by Direction, or kNone
  std::vector<int> exits;
  int start = kNone;  // the figure's cell
  int left_over = 0;  // World::LeftOver

  int size() const { return static_cast<int>(value.size()); }
  // A tile of 1 crumbles when it is left.
  int Door(int c) const { return value[c] == 1 && !exit[c] ? 1 : 0; }
};

// The cells of `field` above 0 (values above 8, which no level holds, are taken as holes).
RouteField IndexField(const LevelState& field);

// The cheapest ways by 0-1 breadth-first, a way costing the tiles of 1 it leaves. `into`
// counts the cell each step goes to (the costs of the ways to `from`; `via` is then the next
// cell towards it), otherwise the cell it leaves (the ways from `from`; `via` the cell before).
class Doors {
 public:
  void Run(const RouteField& f, const std::vector<int>& from, bool into);
  const std::vector<int>& dist() const { return dist_; }
  const std::vector<int>& via() const { return via_; }

 private:
  std::vector<int> dist_, via_;
  std::deque<int> deque_;
};

// The tiles `moves` crumble walked from the start, or -1 when they step into a hole or off
// the tiles, or do not end on an exit with fewer than 20 steps left.
int CountCrumbles(const RouteField& f, const std::vector<Direction>& moves);

// A route made of the cheapest way from the start to an exit through one cell, with walks back
// and forth added beside it until fewer than 20 steps remain; the one crumbling the fewest
// tiles. Not found: `moves` empty and -1 crumbles.
struct BuiltRoute {
  std::vector<Direction> moves;
  int crumbles = -1;
};
BuiltRoute BuildRoute(const RouteField& f);

}  // namespace solve
