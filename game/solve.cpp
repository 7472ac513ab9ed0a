// The route search: iterative deepening on the lives a route may cost, each round a depth-first
// walk over the field with a table of fields already shown to fail, and two cuts that never
// lose a route: the exit must stay reachable, and the steps left in tiles that can no longer be
// reached must stay below 20.
#include "game/solve.h"

#include <algorithm>
#include <array>
#include <deque>

#include "game/replay.h"
#include "game/world.h"

namespace {

constexpr int kNone = -1;
constexpr int kValues = kExitNew + 1;  // cell values 0 to 8
constexpr int kStopEvery = 4096;       // fields between two calls of the stop check
constexpr int kProbes = 8;             // table slots tried before one is overwritten
constexpr uint8_t kCutBit = 0x80;      // a failed field whose search refused a crumble
constexpr int kBudgetMax = 0x7F;
constexpr int kFar = 1 << 20;  // no way
constexpr int kAny = kFar - 1;  // crumbles without count

// What a tile adds to the steps that remain (World::LeftOver).
int LeftOverOf(int v) { return v > 1 && v <= kTileMax ? v - 1 : 0; }

uint64_t Mix(uint64_t& seed) {
  uint64_t z = (seed += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Fields shown to fail, by hash, with the crumbles they were allowed. Fixed size: a full
// neighbourhood overwrites a slot, which only costs a repeated search.
class FailTable {
 public:
  explicit FailTable(int bits) : slots_(size_t{1} << bits), mask_((size_t{1} << bits) - 1) {}

  // The entry of `key`, or 0xFF when there is none.
  uint8_t Find(uint64_t key) const {
    for (int i = 0; i < kProbes; ++i) {
      const Slot& s = slots_[(key + i) & mask_];
      if (s.key == key) return s.value;
      if (s.key == 0) break;
    }
    return 0xFF;
  }

  void Put(uint64_t key, uint8_t value) {
    for (int i = 0; i < kProbes; ++i) {
      Slot& s = slots_[(key + i) & mask_];
      if (s.key == 0 || s.key == key) {
        s = {key, value};
        return;
      }
    }
    slots_[key & mask_] = {key, value};
  }

 private:
  struct Slot {
    uint64_t key = 0;
    uint8_t value = 0;
  };
  std::vector<Slot> slots_;
  size_t mask_;
};

enum class Outcome : uint8_t { kFound, kFailed, kAborted };

class RouteSearch {
 public:
  RouteSearch(const LevelState& field, const SolveLimits& limits)
      : limits_(limits), table_(std::clamp(limits.table_bits, 4, 30)) {
    Index(field);
  }

  Solution Run();

 private:
  void Index(const LevelState& field);
  Outcome Dfs(int p, int budget);
  Outcome Moves(int p, int budget);
  int Door(int c) const;
  void Doors(const std::vector<int>& from, bool into, std::vector<int>& dist);
  bool Hopeful(int p, int budget);
  bool OutOfNodes();

  const SolveLimits& limits_;
  FailTable table_;
  std::vector<int> value_;
  std::vector<bool> exit_;
  std::vector<std::array<int, 5>> next_;  // the cell a move leads to, by Direction
  std::vector<uint64_t> zobrist_;         // by cell * kValues + value
  std::vector<uint64_t> zpos_;            // by cell
  std::vector<int> exits_;
  // Scratch of Hopeful: the crumbles on the cheapest way from the figure and to an exit.
  std::vector<int> from_p_, to_exit_;
  std::deque<int> deque_;
  int start_ = kNone;
  uint64_t hash_ = 0;
  int left_over_ = 0;  // World::LeftOver of the field as it stands
  std::vector<Direction> path_;
  int64_t nodes_ = 0, round_nodes_ = 0;
  bool cut_ = false;  // this round refused a crumble for want of lives
  SolveBound bound_ = SolveBound::kNone;
};

void RouteSearch::Index(const LevelState& field) {
  std::vector<int> id(std::size(field.Map), kNone);
  for (int y = 0; y <= kMapLast; ++y) {
    for (int x = 0; x <= kMapLast; ++x) {
      const int v = field.At(x, y);
      if (v <= 0 || v >= kValues) continue;  // holes, and values no level holds
      id[y * kMapStride + x] = static_cast<int>(value_.size());
      value_.push_back(v);
      exit_.push_back(v == kExitLeft || v == kExitNew);
      left_over_ += LeftOverOf(v);
    }
  }
  next_.assign(value_.size(), {kNone, kNone, kNone, kNone, kNone});
  for (int y = 0; y <= kMapLast; ++y) {
    for (int x = 0; x <= kMapLast; ++x) {
      const int from = id[y * kMapStride + x];
      if (from == kNone) continue;
      for (int d = kUp; d <= kRight; ++d) {
        const int nx = x + kCellSteps[d].dx, ny = y + kCellSteps[d].dy;
        if (InGrid(nx, ny)) next_[from][d] = id[ny * kMapStride + nx];
      }
    }
  }
  if (InGrid(field.px, field.py)) start_ = id[field.py * kMapStride + field.px];

  uint64_t seed = 0x5EED;
  zobrist_.resize(value_.size() * kValues);
  for (uint64_t& z : zobrist_) z = Mix(seed);
  zpos_.resize(value_.size());
  for (uint64_t& z : zpos_) z = Mix(seed);
  for (size_t c = 0; c < value_.size(); ++c) hash_ ^= zobrist_[c * kValues + value_[c]];
  for (size_t c = 0; c < value_.size(); ++c)
    if (exit_[c]) exits_.push_back(static_cast<int>(c));
}

int RouteSearch::Door(int c) const { return value_[c] == 1 && !exit_[c] ? 1 : 0; }

// 0-1 breadth-first: a way costs the tiles of 1 it leaves, which crumble. `into` counts the
// cell each step goes to (the costs of the ways to `from`), otherwise the cell it leaves (of
// the ways from it).
void RouteSearch::Doors(const std::vector<int>& from, bool into, std::vector<int>& dist) {
  dist.assign(value_.size(), kFar);
  deque_.clear();
  for (int c : from) {
    dist[c] = 0;
    deque_.push_back(c);
  }
  while (!deque_.empty()) {
    const int c = deque_.front();
    deque_.pop_front();
    for (int d = kUp; d <= kRight; ++d) {
      const int n = next_[c][d];
      if (n == kNone || value_[n] == 0) continue;
      const int w = into ? Door(n) : Door(c);
      if (dist[c] + w >= dist[n]) continue;
      dist[n] = dist[c] + w;
      if (w == 0)
        deque_.push_front(n);
      else
        deque_.push_back(n);
    }
  }
}

// Whether a route from p crumbling at most `budget` tiles may still exist: the exit is within
// reach, and the steps in tiles no such route can reach are fewer than 20.
bool RouteSearch::Hopeful(int p, int budget) {
  Doors({p}, false, from_p_);
  Doors(exits_, true, to_exit_);
  if (to_exit_[p] > budget) return false;
  int stuck = 0;
  for (size_t c = 0; c < value_.size(); ++c) {
    if (value_[c] > 1 && from_p_[c] + to_exit_[c] > budget) stuck += LeftOverOf(value_[c]);
  }
  return stuck < kEndBelow;
}

bool RouteSearch::OutOfNodes() {
  ++nodes_;
  ++round_nodes_;
  if (nodes_ % kStopEvery == 0 && limits_.stop && limits_.stop()) bound_ = SolveBound::kStopped;
  if (round_nodes_ > limits_.max_nodes && bound_ == SolveBound::kNone) bound_ = SolveBound::kNodes;
  return bound_ != SolveBound::kNone;
}

// Looks for a route from cell p crumbling at most `budget` more tiles.
Outcome RouteSearch::Dfs(int p, int budget) {
  if (exit_[p] && left_over_ < kEndBelow) return Outcome::kFound;
  const uint64_t key = (hash_ ^ zpos_[p]) | 1;  // 0 marks an empty slot
  const uint8_t failed = table_.Find(key);
  if (failed != 0xFF && (failed & ~kCutBit) >= budget) {
    cut_ = cut_ || (failed & kCutBit) != 0;
    return Outcome::kFailed;
  }
  if (OutOfNodes()) return Outcome::kAborted;

  if (!Hopeful(p, budget)) {
    // Hopeless for want of crumbles, or whatever the count.
    const bool cut = Hopeful(p, kAny);
    cut_ = cut_ || cut;
    table_.Put(key, static_cast<uint8_t>(cut ? budget | kCutBit : kBudgetMax));
    return Outcome::kFailed;
  }
  const bool cut_before = cut_;
  cut_ = false;
  const Outcome result = Moves(p, budget);
  if (result == Outcome::kFailed)
    table_.Put(key, static_cast<uint8_t>(budget | (cut_ ? kCutBit : 0)));
  cut_ = cut_ || cut_before;
  return result;
}

// Leaves p in each way in turn, tiles with more left first (they are the least likely to
// shut a way off).
Outcome RouteSearch::Moves(int p, int budget) {
  std::array<int, 4> order{};
  int n = 0;
  for (int d = kUp; d <= kRight; ++d) {
    const int q = next_[p][d];
    if (q != kNone && value_[q] != 0) order[n++] = d;
  }
  for (int i = 1; i < n; ++i) {
    for (int j = i; j > 0 && value_[next_[p][order[j]]] > value_[next_[p][order[j - 1]]]; --j)
      std::swap(order[j], order[j - 1]);
  }
  const int v = value_[p];
  const int after = exit_[p] ? v : v - 1;
  const int cost = after == 0 ? 1 : 0;
  hash_ ^= zobrist_[p * kValues + v] ^ zobrist_[p * kValues + after];
  left_over_ += LeftOverOf(after) - LeftOverOf(v);
  value_[p] = after;
  Outcome result = Outcome::kFailed;
  for (int i = 0; i < n && result == Outcome::kFailed; ++i) {
    path_.push_back(static_cast<Direction>(order[i]));
    result = Dfs(next_[p][order[i]], budget - cost);
    if (result != Outcome::kFound) path_.pop_back();
  }
  value_[p] = v;
  left_over_ -= LeftOverOf(after) - LeftOverOf(v);
  hash_ ^= zobrist_[p * kValues + v] ^ zobrist_[p * kValues + after];
  return result;
}

Solution RouteSearch::Run() {
  Solution s;
  if (start_ == kNone || !Hopeful(start_, kAny)) {
    s.exhaustive = true;  // no walk reaches the exit, or enough tiles to lower
    return s;
  }
  bool all_proven = true;
  for (int lives = 0; lives <= std::min(limits_.max_lives, kBudgetMax - 1); ++lives) {
    round_nodes_ = 0;
    cut_ = false;
    if (bound_ == SolveBound::kNodes) bound_ = SolveBound::kNone;
    path_.clear();
    const Outcome got = Dfs(start_, lives + 1);
    s.nodes = nodes_;
    if (got == Outcome::kFound) {
      s.found = true;
      s.moves = path_;
      s.lives_lost = lives;
      break;
    }
    if (got == Outcome::kAborted) {
      all_proven = false;
      s.bound = bound_;
      if (bound_ == SolveBound::kStopped) return s;
      continue;
    }
    if (all_proven) s.lives_floor = lives + 1;
    // A round that never refused a crumble saw every walk there is.
    if (!cut_) {
      s.exhaustive = true;
      return s;
    }
  }
  if (!s.found) {
    if (s.bound == SolveBound::kNone) s.bound = SolveBound::kLives;
    return s;
  }
  s.exhaustive = all_proven;
  if (all_proven) s.lives_floor = s.lives_lost;
  // The route's own count: the search allowed one more crumble than the lives it tried.
  int crumbles = 0;
  std::vector<int> value = value_;
  int p = start_;
  for (Direction d : s.moves) {
    if (!exit_[p] && --value[p] == 0) ++crumbles;
    p = next_[p][d];
  }
  s.crumbles = crumbles;
  s.lives_lost = std::max(0, crumbles - 1);
  return s;
}

}  // namespace

Solution SolveField(const LevelState& field, const SolveLimits& limits) {
  RouteSearch search(field, limits);
  return search.Run();
}

Solution SolveLevel(int level, int difficulty, const SolveLimits& limits) {
  LevelState field;
  RandomState rng;
  GetLevel(field, level, difficulty, rng);
  return SolveField(field, limits);
}

std::string RouteText(const std::vector<Direction>& moves) {
  static constexpr char kLetters[5] = {'.', 'U', 'D', 'L', 'R'};
  std::string text;
  for (Direction d : moves) {
    if (!text.empty()) text += ' ';
    text += kLetters[d];
  }
  return text;
}

std::vector<uint8_t> RouteControls(const std::vector<Direction>& moves, int action_steps) {
  static constexpr uint8_t kBits[5] = {0, kCtlUp, kCtlDown, kCtlLeft, kCtlRight};
  constexpr int kWalkSteps = kCellSize / 8;  // a walk crosses a cell in 8 steps
  // Letting go between walks clears the repeat delay (and the start's), and the cell left is
  // lowered in that step.
  std::vector<uint8_t> controls{0};
  for (Direction d : moves) {
    controls.insert(controls.end(), kWalkSteps, kBits[d]);
    controls.push_back(0);
  }
  controls.insert(controls.end(), std::max(0, action_steps), kCtlAction);
  return controls;
}
