#include "platform/gl/tile_order.h"

#include <algorithm>
#include <cmath>

namespace platform::gl {

void TileOrder::SetView(float virtual_w, float virtual_h, int window_w, int window_h) {
  Clear();
  const bool sized = virtual_w > 0 && virtual_h > 0 && window_w > 0 && window_h > 0;
  scale_x_ = sized ? window_w / virtual_w : 0;
  scale_y_ = sized ? window_h / virtual_h : 0;
  columns_ = sized ? (window_w + kTile - 1) / kTile : 0;
  rows_ = sized ? (window_h + kTile - 1) / kTile : 0;
  tiles_.assign(static_cast<size_t>(columns_) * rows_, Queue{});
}

void TileOrder::Add(const float (&x)[4], const float (&y)[4]) {
  const uint32_t quad = static_cast<uint32_t>(quads_.size());
  // The tiles under the quad's window pixels, a pixel to spare all round. The range is
  // clamped to the window first, so huge or infinite corners land on the edge tiles.
  auto tile_range = [](float low, float high, float scale, int count, int& first, int& last) {
    const float limit = static_cast<float>(count * kTile);
    first = static_cast<int>(std::clamp(low * scale - 1, 0.0f, limit - 1)) / kTile;
    last = static_cast<int>(std::clamp(high * scale + 1, 0.0f, limit - 1)) / kTile;
  };
  // Without branches: which corner lies furthest out changes with every turn.
  const float x0 = std::min(std::min(x[0], x[1]), std::min(x[2], x[3]));
  const float x1 = std::max(std::max(x[0], x[1]), std::max(x[2], x[3]));
  const float y0 = std::min(std::min(y[0], y[1]), std::min(y[2], y[3]));
  const float y1 = std::max(std::max(y[0], y[1]), std::max(y[2], y[3]));
  // Where a NaN corner (or corners at both infinities) leaves the place unknown, or no view
  // is set, the quad waits for all.
  Quad q{0, 0, 0, 0, false};
  bool known = !tiles_.empty() &&
               !std::isnan(x[0] + x[1] + x[2] + x[3] + y[0] + y[1] + y[2] + y[3]);
  if (known) {
    tile_range(x0, x1, scale_x_, columns_, q.c0, q.c1);
    tile_range(y0, y1, scale_y_, rows_, q.r0, q.r1);
    known = (q.c1 - q.c0 + 1) * (q.r1 - q.r0 + 1) <= kMaxTilesFiled;
  }
  if (!known) {
    // Sent now, after every quad before it: filing a large quad under every tile would
    // cost more than it saves.
    Send();
    quads_.push_back(q);
    Emit(quad);
    return;
  }
  quads_.push_back(q);
  // Most quads lie in one tile; marked so, they go out without a look at quads_.
  const uint32_t entry = q.c0 == q.c1 && q.r0 == q.r1 ? quad | kAlone : quad;
  for (int r = q.r0; r <= q.r1; ++r) {
    for (int c = q.c0; c <= q.c1; ++c) {
      Queue& tile = tiles_[r * columns_ + c];
      if (tile.quads.empty()) waiting_.push_back(r * columns_ + c);
      tile.quads.push_back(entry);
    }
  }
}

uint32_t TileOrder::Head(int tile) {
  Queue& t = tiles_[tile];
  for (; t.next < t.quads.size(); ++t.next) {
    const uint32_t entry = t.quads[t.next];
    if ((entry & kAlone) || !quads_[entry].sent) return entry;
  }
  return kNone;
}

void TileOrder::Drain(int tile) {
  // Each frame drains one tile up to (not including) a quad; a quad filed under several
  // tiles goes out once it heads all of them, so every tile keeps its quads' order. The
  // quads a frame waits for come earlier than the one below it waits for, so this ends.
  std::vector<Frame>& stack = stack_;
  stack.assign(1, Frame{tile, kNone});
  while (!stack.empty()) {
    const Frame frame = stack.back();
    const uint32_t quad = Head(frame.tile);
    if (quad == kNone || quad == frame.until) {
      stack.pop_back();
      continue;
    }
    if (quad & kAlone) {  // filed under this tile alone: nothing else to wait for
      order_.push_back(quad & ~kAlone);
      ++tiles_[frame.tile].next;
      continue;
    }
    const Quad& q = quads_[quad];
    int blocked = -1;
    for (int r = q.r0; r <= q.r1 && blocked < 0; ++r) {
      for (int c = q.c0; c <= q.c1 && blocked < 0; ++c) {
        if (Head(r * columns_ + c) != quad) blocked = r * columns_ + c;
      }
    }
    if (blocked >= 0) {
      stack.push_back(Frame{blocked, quad});
    } else {
      Emit(quad);
    }
  }
}

void TileOrder::Emit(uint32_t quad) {
  quads_[quad].sent = true;
  order_.push_back(quad);
}

void TileOrder::Send() {
  for (int tile : waiting_) {
    Drain(tile);
    tiles_[tile].quads.clear();
    tiles_[tile].next = 0;
  }
  waiting_.clear();
}

const std::vector<uint32_t>& TileOrder::Finish() {
  Send();
  return order_;
}

void TileOrder::Clear() {
  for (int tile : waiting_) {
    tiles_[tile].quads.clear();
    tiles_[tile].next = 0;
  }
  waiting_.clear();
  quads_.clear();
  order_.clear();
}

}  // namespace platform::gl
