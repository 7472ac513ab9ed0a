// The route search: iterative deepening on the lives a route may cost, each round a depth-first
// walk over the field with a table of fields already shown to fail, and two cuts that never
// lose a route: the exit must stay reachable, and the steps left in tiles that can no longer be
// reached must stay below 20.
#include "game/solve.h"

#include <algorithm>
#include <array>

#include "game/replay.h"
#include "game/world.h"

namespace {

constexpr int kNone = -1;
constexpr int kValues = kExitNew + 1;  // cell values 0 to 8
constexpr int kStopEvery = 4096;       // fields between two calls of the stop check
constexpr int kProbes = 8;             // table slots tried before one is overwritten
constexpr uint8_t kCutBit = 0x80;      // a failed field whose search refused a crumble
constexpr int kBudgetMax = 0x7F;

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
  bool Reach(int p);  // refreshes stuck_; false when the exit is out of reach
  bool OutOfNodes();

  const SolveLimits& limits_;
  FailTable table_;
  std::vector<int> value_;
  std::vector<bool> exit_;
  std::vector<std::array<int, 5>> next_;  // the cell a move leads to, by Direction
  std::vector<uint64_t> zobrist_;         // by cell * kValues + value
  std::vector<uint64_t> zpos_;            // by cell
  std::vector<int> seen_;                 // scratch of Reach: the round a cell was seen in
  std::vector<int> queue_;
  int seen_round_ = 0;
  int start_ = kNone;
  uint64_t hash_ = 0;
  int left_over_ = 0;  // World::LeftOver of the field as it stands
  int stuck_ = 0;      // the part of it in tiles the figure can no longer reach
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
  seen_.assign(value_.size(), 0);
}

bool RouteSearch::Reach(int p) {
  ++seen_round_;
  queue_.clear();
  queue_.push_back(p);
  seen_[p] = seen_round_;
  bool exit = false;
  int reached = 0;
  for (size_t i = 0; i < queue_.size(); ++i) {
    const int c = queue_[i];
    exit = exit || exit_[c];
    reached += LeftOverOf(value_[c]);
    for (int d = kUp; d <= kRight; ++d) {
      const int n = next_[c][d];
      if (n == kNone || value_[n] == 0 || seen_[n] == seen_round_) continue;
      seen_[n] = seen_round_;
      queue_.push_back(n);
    }
  }
  stuck_ = left_over_ - reached;
  return exit && stuck_ < kEndBelow;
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

  const int v = value_[p];
  const bool crumbles = !exit_[p] && v == 1;
  const bool cut_before = cut_;
  cut_ = false;
  Outcome result = Outcome::kFailed;
  if (crumbles && budget == 0) {
    cut_ = true;
  } else {
    // Tiles with more left first: they are the least likely to shut a way off.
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
    const int after = exit_[p] ? v : v - 1;
    hash_ ^= zobrist_[p * kValues + v] ^ zobrist_[p * kValues + after];
    left_over_ += LeftOverOf(after) - LeftOverOf(v);
    value_[p] = after;
    for (int i = 0; i < n && result == Outcome::kFailed; ++i) {
      const int q = next_[p][order[i]];
      const int stuck_before = stuck_;
      if (crumbles && !Reach(q)) {
        stuck_ = stuck_before;
        continue;
      }
      path_.push_back(static_cast<Direction>(order[i]));
      result = Dfs(q, budget - (crumbles ? 1 : 0));
      if (result != Outcome::kFound) path_.pop_back();
      stuck_ = stuck_before;
    }
    value_[p] = v;
    left_over_ -= LeftOverOf(after) - LeftOverOf(v);
    hash_ ^= zobrist_[p * kValues + v] ^ zobrist_[p * kValues + after];
  }
  if (result == Outcome::kFailed)
    table_.Put(key, static_cast<uint8_t>(std::min(budget, kBudgetMax) | (cut_ ? kCutBit : 0)));
  cut_ = cut_ || cut_before;
  return result;
}

Solution RouteSearch::Run() {
  Solution s;
  if (start_ == kNone || !Reach(start_)) {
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
