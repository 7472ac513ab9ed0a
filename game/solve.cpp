// The route search: a built route first (game/solve_build.cpp), then iterative deepening on the
// lives a route may cost, below the built route's, each round a depth-first walk over the field
// with a table of fields already shown to fail and a cut that never loses a route: within the
// crumbles left the exit must stay reachable, and the steps in tiles that cannot be reached on
// the way to it must stay below 20.
#include "game/solve.h"

#include <algorithm>
#include <array>

#include "game/replay.h"
#include "game/solve_field.h"
#include "game/world.h"

namespace {

using solve::kFar;
using solve::kNone;
using solve::LeftOverOf;

constexpr int kValues = kExitNew + 1;  // cell values 0 to 8
constexpr int kStopEvery = 4096;       // fields between two calls of the stop check
constexpr int kTableBitsMin = 4, kTableBitsMax = 24;  // 256 bytes to 256 MiB
constexpr int kProbes = 8;             // table slots tried before one is overwritten
constexpr uint8_t kCutBit = 0x80;      // a failed field whose search refused a crumble
constexpr int kBudgetMax = 0x7F;       // the most crumbles a table entry holds
constexpr int kAny = kFar - 1;         // crumbles without count

uint64_t Mix(uint64_t& seed) {
  uint64_t z = (seed += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Fields shown to fail, by 64-bit hash (two fields sharing one are taken to be rare enough to
// ignore), with the crumbles they were allowed. Fixed size: a full neighbourhood overwrites a
// slot, which only costs a repeated search.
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
      : limits_(limits), table_(std::clamp(limits.table_bits, kTableBitsMin, kTableBitsMax)),
        f_(solve::IndexField(field)), value_(f_.value), left_over_(f_.left_over) {
    Hash();
  }

  Solution Run();

 private:
  void Hash();
  Outcome Dfs(int p, int budget);
  Outcome Moves(int p, int budget);
  bool Hopeful(int p, int budget);
  bool OutOfNodes();

  const SolveLimits& limits_;
  FailTable table_;
  solve::RouteField f_;            // the field as it stands while the search walks it
  std::vector<int>& value_;        // its cells' values
  int& left_over_;                 // World::LeftOver of it
  std::vector<uint64_t> zobrist_;  // by cell * kValues + value
  std::vector<uint64_t> zpos_;     // by cell
  solve::Doors from_p_, to_exit_;  // scratch of Hopeful
  uint64_t hash_ = 0;
  std::vector<Direction> path_;
  int64_t nodes_ = 0, round_nodes_ = 0;
  bool cut_ = false;  // this round refused a crumble for want of lives
  SolveBound bound_ = SolveBound::kNone;
};

void RouteSearch::Hash() {
  uint64_t seed = 0x5EED;
  zobrist_.resize(value_.size() * kValues);
  for (uint64_t& z : zobrist_) z = Mix(seed);
  zpos_.resize(value_.size());
  for (uint64_t& z : zpos_) z = Mix(seed);
  for (size_t c = 0; c < value_.size(); ++c) hash_ ^= zobrist_[c * kValues + value_[c]];
}

// Whether a route from p crumbling at most `budget` tiles may still exist: the exit is within
// reach, and the steps in tiles no such route can reach are fewer than 20.
bool RouteSearch::Hopeful(int p, int budget) {
  from_p_.Run(f_, {p}, false);
  to_exit_.Run(f_, f_.exits, true);
  const std::vector<int>& from = from_p_.dist();
  const std::vector<int>& to = to_exit_.dist();
  if (to[p] > budget) return false;
  int stuck = 0;
  for (size_t c = 0; c < value_.size(); ++c) {
    if (value_[c] > 1 && from[c] + to[c] > budget) stuck += LeftOverOf(value_[c]);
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
  if (f_.exit[p] && left_over_ < kEndBelow) return Outcome::kFound;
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
    const int q = f_.next[p][d];
    if (q != kNone && value_[q] != 0) order[n++] = d;
  }
  for (int i = 1; i < n; ++i) {
    for (int j = i; j > 0 && value_[f_.next[p][order[j]]] > value_[f_.next[p][order[j - 1]]]; --j)
      std::swap(order[j], order[j - 1]);
  }
  const int v = value_[p];
  const int after = f_.exit[p] ? v : v - 1;
  const int cost = after == 0 ? 1 : 0;
  hash_ ^= zobrist_[p * kValues + v] ^ zobrist_[p * kValues + after];
  left_over_ += LeftOverOf(after) - LeftOverOf(v);
  value_[p] = after;
  Outcome result = Outcome::kFailed;
  for (int i = 0; i < n && result == Outcome::kFailed; ++i) {
    path_.push_back(static_cast<Direction>(order[i]));
    result = Dfs(f_.next[p][order[i]], budget - cost);
    if (result != Outcome::kFound) path_.pop_back();
  }
  value_[p] = v;
  left_over_ -= LeftOverOf(after) - LeftOverOf(v);
  hash_ ^= zobrist_[p * kValues + v] ^ zobrist_[p * kValues + after];
  return result;
}

Solution RouteSearch::Run() {
  Solution s;
  const int start = f_.start;
  if (start == kNone || f_.value[start] == 0 || !Hopeful(start, kAny)) {
    s.exhaustive = true;  // no walk reaches the exit, or enough tiles to lower
    return s;
  }
  const solve::BuiltRoute built = solve::BuildRoute(f_);
  int best = built.crumbles < 0 ? kFar : std::max(0, built.crumbles - 1);
  s.found = built.crumbles >= 0;
  s.moves = built.moves;
  // Each round looks for a route of `lives`, which crumbles lives + 1 tiles (the first is free).
  bool all_proven = true;
  const int last = std::min({limits_.max_lives, kBudgetMax - 1, best - 1});
  for (int lives = 0; lives <= last; ++lives) {
    round_nodes_ = 0;
    cut_ = false;
    if (bound_ == SolveBound::kNodes) bound_ = SolveBound::kNone;
    path_.clear();
    const Outcome got = Dfs(start, lives + 1);
    if (got == Outcome::kFound) {
      s.found = true;
      s.moves = path_;
      best = lives;
      break;
    }
    if (got == Outcome::kAborted) {
      all_proven = false;
      s.bound = bound_;
      if (bound_ == SolveBound::kStopped) break;
      continue;
    }
    if (all_proven) s.lives_floor = lives + 1;
    // A round that never refused a crumble saw every walk there is.
    if (!cut_) {
      s.exhaustive = true;
      break;
    }
  }
  s.nodes = nodes_;
  if (!s.found) {
    if (s.bound == SolveBound::kNone && !s.exhaustive) s.bound = SolveBound::kLives;
    return s;
  }
  s.exhaustive = all_proven && s.bound == SolveBound::kNone;
  if (s.exhaustive) s.lives_floor = best;
  // The route's own count: a round allows one more crumble than the lives it tries.
  s.crumbles = solve::CountCrumbles(f_, s.moves);
  s.lives_lost = std::max(0, s.crumbles - 1);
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
