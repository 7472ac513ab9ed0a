// Building a route instead of searching for one. A walk over the field is fixed, up to its
// order, by how often it crosses between each pair of cells: any such set of crossings that is
// connected, leaves the start once more than it enters it, enters an exit once more than it
// leaves it and is even everywhere else can be walked in one go (an Euler trail), and in any
// such walk a tile is left for its last time after its last entry, so it crumbles only once
// nothing comes back to it. A route is then the cheapest way to an exit through one or two
// cells, with walks back and forth to a neighbour added beside it, each taking two steps off the
// count (one when the neighbour is an exit).
#include <algorithm>

#include "game/solve_field.h"
#include "game/world.h"

namespace solve {
namespace {

constexpr int kOpen = 1 << 20;      // an exit can be left without end
constexpr int kExitRoom = 64;       // more than the walks of an exit's four neighbours
constexpr int kPairsTried = 20000;  // routes through two cells built at most
constexpr Direction kBack[5] = {kStill, kDown, kUp, kRight, kLeft};

// Maximum flow, Dinic's way, on a small graph: it pairs cells for walks back and forth.
class Flow {
 public:
  explicit Flow(int nodes) : first_(nodes, kNone), level_(nodes), at_(nodes) {}

  // An arc; its number for Flowed.
  int Add(int from, int to, int capacity) {
    edges_.push_back({to, capacity, first_[from]});
    first_[from] = static_cast<int>(edges_.size()) - 1;
    edges_.push_back({from, 0, first_[to]});
    first_[to] = static_cast<int>(edges_.size()) - 1;
    return static_cast<int>(edges_.size()) - 2;
  }
  int Flowed(int arc) const { return edges_[arc ^ 1].capacity; }

  void Run(int source, int sink) {
    while (Levels(source, sink)) {
      at_ = first_;
      while (Push(source, sink, kOpen) > 0) {
      }
    }
  }

 private:
  struct Edge {
    int to, capacity, next;
  };

  bool Levels(int source, int sink) {
    std::fill(level_.begin(), level_.end(), kNone);
    std::vector<int> queue{source};
    level_[source] = 0;
    for (size_t i = 0; i < queue.size(); ++i) {
      for (int e = first_[queue[i]]; e != kNone; e = edges_[e].next) {
        const Edge& edge = edges_[e];
        if (edge.capacity == 0 || level_[edge.to] != kNone) continue;
        level_[edge.to] = level_[queue[i]] + 1;
        queue.push_back(edge.to);
      }
    }
    return level_[sink] != kNone;
  }

  int Push(int node, int sink, int limit) {
    if (node == sink) return limit;
    for (int& e = at_[node]; e != kNone; e = edges_[e].next) {
      Edge& edge = edges_[e];
      if (edge.capacity == 0 || level_[edge.to] != level_[node] + 1) continue;
      const int pushed = Push(edge.to, sink, std::min(limit, edge.capacity));
      if (pushed == 0) continue;
      edge.capacity -= pushed;
      edges_[e ^ 1].capacity += pushed;
      return pushed;
    }
    return 0;
  }

  std::vector<Edge> edges_;
  std::vector<int> first_, level_, at_;
};

struct Plan {
  std::vector<int> departures;            // by cell
  std::vector<std::array<int, 5>> edges;  // crossings by cell and direction, either way
  std::vector<bool> on;                   // cells the route visits
  int crumbles = 0;
  int taken = 0;  // steps the route takes off World::LeftOver
};

class Builder {
 public:
  explicit Builder(const RouteField& f)
      : f_(f), need_(f.left_over - (kEndBelow - 1)), from_(f.value.size()) {
    from_[f.start].Run(f, {f.start}, false);
    to_exit_.Run(f, f.exits, true);
  }

  BuiltRoute Best();

 private:
  bool Lay(const std::vector<int>& stops, Plan& plan) const;
  void Try(const std::vector<int>& stops, Plan& best) const;
  void Cross(Plan& plan, int a, int d) const;
  int Room(const Plan& plan, int c) const;
  void Bounce(Plan& plan, int a, int d) const;
  void Widen(Plan& plan) const;
  void Fill(Plan& plan) const;
  std::vector<Direction> Trail(Plan plan) const;

  const RouteField& f_;
  const int need_;  // steps to take off the count before the exit works
  std::vector<Doors> from_;  // the cheapest ways from each cell, made when needed
  Doors to_exit_;
};

void Builder::Cross(Plan& plan, int a, int d) const {
  const int b = f_.next[a][d];
  ++plan.departures[a];
  ++plan.edges[a][d];
  ++plan.edges[b][kBack[d]];
  plan.on[a] = plan.on[b] = true;
}

// The cheapest way from the start through `stops` in turn to an exit; false when there is
// none or it leaves a tile more often than its value allows.
bool Builder::Lay(const std::vector<int>& stops, Plan& plan) const {
  std::vector<int> cells{f_.start};
  for (int stop : stops) {
    const Doors& from = from_[cells.back()];
    if (from.dist()[stop] >= kFar) return false;
    const size_t at = cells.size();
    for (int c = stop; c != cells[at - 1]; c = from.via()[c]) cells.push_back(c);
    std::reverse(cells.begin() + static_cast<std::ptrdiff_t>(at), cells.end());
  }
  if (to_exit_.dist()[cells.back()] >= kFar) return false;
  for (int c = cells.back(); !f_.exit[c]; cells.push_back(c)) c = to_exit_.via()[c];
  plan.departures.assign(f_.value.size(), 0);
  plan.edges.assign(f_.value.size(), {0, 0, 0, 0, 0});
  plan.on.assign(f_.value.size(), false);
  plan.on[f_.start] = true;
  for (size_t i = 0; i + 1 < cells.size(); ++i) {
    for (int d = kUp; d <= kRight; ++d)
      if (f_.next[cells[i]][d] == cells[i + 1]) Cross(plan, cells[i], d);
  }
  for (int c = 0; c < f_.size(); ++c) {
    const int v = f_.value[c], out = plan.departures[c];
    if (f_.exit[c] || out == 0) continue;
    if (out > v) return false;
    plan.crumbles += out == v ? 1 : 0;
    plan.taken += LeftOverOf(v) - LeftOverOf(v - out);
  }
  return true;
}

// The times c can still be left before it would crumble.
int Builder::Room(const Plan& plan, int c) const {
  return f_.exit[c] ? kOpen : f_.value[c] - 1 - plan.departures[c];
}

// There and back between a and its neighbour in direction d.
void Builder::Bounce(Plan& plan, int a, int d) const {
  const int b = f_.next[a][d];
  Cross(plan, a, d);
  Cross(plan, b, kBack[d]);
  plan.taken += (f_.exit[a] ? 0 : 1) + (f_.exit[b] ? 0 : 1);
}

// Adds walks back and forth until the count is low enough: out to cells not yet visited, then
// as many as fit between visited cells.
void Builder::Widen(Plan& plan) const {
  const auto can = [&](int a, int d) {
    const int b = f_.next[a][d];
    return b != kNone && f_.value[b] != 0 && Room(plan, a) > 0 && Room(plan, b) > 0;
  };
  std::vector<int> queue;
  for (int c = 0; c < f_.size(); ++c)
    if (plan.on[c]) queue.push_back(c);
  for (size_t i = 0; i < queue.size() && plan.taken < need_; ++i) {
    for (int d = kUp; d <= kRight; ++d) {
      const int b = f_.next[queue[i]][d];
      if (!can(queue[i], d) || plan.on[b]) continue;
      Bounce(plan, queue[i], d);
      queue.push_back(b);
    }
  }
  if (plan.taken < need_) Fill(plan);
}

// The most walks back and forth between visited cells that leave every tile standing: cells
// of one colour of the board's chequer pair with the other's, so it is a flow. Tiles pair
// among themselves first: a walk to an exit takes one step off the count, not two.
void Builder::Fill(Plan& plan) const {
  const int source = f_.size(), sink = f_.size() + 1;
  Flow flow(f_.size() + 2);
  struct Pair {
    int arc, cell, d;
  };
  std::vector<Pair> pairs;
  const auto room = [&](int c) { return plan.on[c] ? std::min(Room(plan, c), kExitRoom) : 0; };
  for (const bool exits : {false, true}) {
    for (int c = 0; c < f_.size(); ++c) {
      if (room(c) <= 0) continue;
      if (f_.exit[c] == exits) flow.Add(f_.odd[c] ? c : source, f_.odd[c] ? sink : c, room(c));
      if (f_.odd[c]) continue;
      for (int d = kUp; d <= kRight; ++d) {
        const int b = f_.next[c][d];
        if (b == kNone || room(b) <= 0 || (f_.exit[c] || f_.exit[b]) != exits) continue;
        if (f_.exit[c] && f_.exit[b]) continue;
        pairs.push_back({flow.Add(c, b, kOpen), c, d});
      }
    }
    flow.Run(source, sink);
  }
  for (const Pair& p : pairs) {
    for (int k = flow.Flowed(p.arc); k > 0; --k) Bounce(plan, p.cell, p.d);
  }
}

// The crossings walked in one go from the start (Hierholzer's way).
std::vector<Direction> Builder::Trail(Plan plan) const {
  std::vector<int> stack{f_.start}, cells;
  while (!stack.empty()) {
    const int c = stack.back();
    int d = kUp;
    while (d <= kRight && plan.edges[c][d] == 0) ++d;
    if (d > kRight) {
      cells.push_back(c);
      stack.pop_back();
      continue;
    }
    --plan.edges[c][d];
    --plan.edges[f_.next[c][d]][kBack[d]];
    stack.push_back(f_.next[c][d]);
  }
  std::reverse(cells.begin(), cells.end());
  std::vector<Direction> moves;
  for (size_t i = 0; i + 1 < cells.size(); ++i) {
    for (int d = kUp; d <= kRight; ++d)
      if (f_.next[cells[i]][d] == cells[i + 1]) moves.push_back(static_cast<Direction>(d));
  }
  return moves;
}

// Keeps the route through `stops` when it crumbles fewer tiles than `best`.
void Builder::Try(const std::vector<int>& stops, Plan& best) const {
  Plan plan;
  if (!Lay(stops, plan) || plan.crumbles >= best.crumbles) return;
  Widen(plan);
  if (plan.taken >= need_) best = std::move(plan);
}

// Through one cell, and when that costs lives, through two tiles in turn (at most
// kPairsTried of them, cheapest ways first).
BuiltRoute Builder::Best() {
  Plan best;
  best.crumbles = kFar;
  for (int via = 0; via < f_.size(); ++via) Try({via}, best);
  if (best.crumbles > 1) {
    for (int c = 0; c < f_.size(); ++c)
      if (c != f_.start) from_[c].Run(f_, {c}, false);
    const std::vector<int>& from_start = from_[f_.start].dist();
    int tried = 0;
    for (int a = 0; a < f_.size() && tried < kPairsTried; ++a) {
      for (int b = 0; b < f_.size() && tried < kPairsTried; ++b) {
        if (a == b || f_.value[a] < 2 || f_.value[b] < 2) continue;
        // The tiles of 1 the way leaves, which all crumble.
        const int64_t doors = int64_t{from_start[a]} + from_[a].dist()[b] + to_exit_.dist()[b];
        if (doors >= best.crumbles) continue;
        ++tried;
        Try({a, b}, best);
      }
    }
  }
  BuiltRoute route;
  if (best.crumbles == kFar) return route;
  route.moves = Trail(std::move(best));
  route.crumbles = CountCrumbles(f_, route.moves);
  if (route.crumbles < 0) route.moves.clear();
  return route;
}

}  // namespace

BuiltRoute BuildRoute(const RouteField& f) {
  if (f.start == kNone || f.value[f.start] == 0) return {};
  Builder builder(f);
  return builder.Best();
}

}  // namespace solve
