// The route search's view of a field: indexing its cells, the cheapest ways over it, and
// walking a route on it by the rules of game/world.cpp.
#include "game/solve_field.h"

#include "game/world.h"

namespace solve {

RouteField IndexField(const LevelState& field) {
  RouteField f;
  std::vector<int> id(std::size(field.Map), kNone);
  for (int y = 0; y <= kMapLast; ++y) {
    for (int x = 0; x <= kMapLast; ++x) {
      const int v = field.At(x, y);
      if (v <= 0 || v > kExitNew) continue;
      id[y * kMapStride + x] = f.size();
      if (v == kExitLeft || v == kExitNew) f.exits.push_back(f.size());
      f.value.push_back(v);
      f.exit.push_back(v == kExitLeft || v == kExitNew);
      f.odd.push_back(((x + y) & 1) != 0);
      f.left_over += LeftOverOf(v);
    }
  }
  f.next.assign(f.value.size(), {kNone, kNone, kNone, kNone, kNone});
  for (int y = 0; y <= kMapLast; ++y) {
    for (int x = 0; x <= kMapLast; ++x) {
      const int from = id[y * kMapStride + x];
      if (from == kNone) continue;
      for (int d = kUp; d <= kRight; ++d) {
        const int nx = x + kCellSteps[d].dx, ny = y + kCellSteps[d].dy;
        if (InGrid(nx, ny)) f.next[from][d] = id[ny * kMapStride + nx];
      }
    }
  }
  if (InGrid(field.px, field.py)) f.start = id[field.py * kMapStride + field.px];
  return f;
}

void Doors::Run(const RouteField& f, const std::vector<int>& from, bool into) {
  dist_.assign(f.value.size(), kFar);
  via_.assign(f.value.size(), kNone);
  deque_.clear();
  for (int c : from) {
    dist_[c] = 0;
    deque_.push_back(c);
  }
  while (!deque_.empty()) {
    const int c = deque_.front();
    deque_.pop_front();
    for (int d = kUp; d <= kRight; ++d) {
      const int n = f.next[c][d];
      if (n == kNone || f.value[n] == 0) continue;
      const int w = into ? f.Door(n) : f.Door(c);
      if (dist_[c] + w >= dist_[n]) continue;
      dist_[n] = dist_[c] + w;
      via_[n] = c;
      if (w == 0)
        deque_.push_front(n);
      else
        deque_.push_back(n);
    }
  }
}

int CountCrumbles(const RouteField& f, const std::vector<Direction>& moves) {
  if (f.start == kNone) return -1;
  std::vector<int> value = f.value;
  int left_over = f.left_over, crumbles = 0, p = f.start;
  for (Direction d : moves) {
    const int q = d >= kUp && d <= kRight ? f.next[p][d] : kNone;
    if (q == kNone || value[q] == 0) return -1;
    if (!f.exit[p]) {
      left_over -= LeftOverOf(value[p]) - LeftOverOf(value[p] - 1);
      if (--value[p] == 0) ++crumbles;
    }
    p = q;
  }
  return f.exit[p] && left_over < kEndBelow ? crumbles : -1;
}

}  // namespace solve
