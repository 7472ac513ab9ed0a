// The order in which the batch renderer hands a run of quads to OpenGL: tile by tile of the
// window, where the quads' drawing order allows it.
//
// Mesa's software rasteriser stores each triangle it is given and then fills the window one
// 64 x 64 tile at a time, reading back the triangles of each tile in the order they came.
// Sprites scattered over the window, taken in drawing order, make it fetch every triangle
// from another place in memory; taken tile by tile, one after the next. Two quads may only
// swap places when no pixel can lie under both: each quad is filed under the tiles its
// bounding box (plus a pixel all round) touches, quads filed under one tile keep their
// order, and a quad filed under several tiles goes out only after the quads filed before it
// in each of them. So every pixel receives its fragments in drawing order and the picture
// is the same.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::gl {

class TileOrder {
 public:
  // The rasteriser's tile, in window pixels.
  static constexpr int kTile = 64;

  // Virtual units (origin top-left) onto a window of window_w x window_h pixels.
  void SetView(float virtual_w, float virtual_h, int window_w, int window_h);
  // Files the next quad (0, 1, 2... since the last Clear) by its corners in virtual units.
  void Add(const float (&x)[4], const float (&y)[4]);
  // The numbers of the quads added since the last Clear, in the order to draw them.
  const std::vector<uint32_t>& Finish();
  // Forgets every quad added.
  void Clear();

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  // Marks a queue entry whose quad is filed under that tile alone (quad numbers stay below).
  static constexpr uint32_t kAlone = 1u << 31;
  // A quad over more tiles than this is not filed: it goes out after all before it.
  static constexpr int kMaxTilesFiled = 16;

  struct Quad {
    int c0, c1, r0, r1;  // the tiles it is filed under, columns and rows
    bool sent;  // kept up for quads filed under several tiles
  };
  struct Queue {
    std::vector<uint32_t> quads;  // filed here, in drawing order (quad numbers, kAlone)
    size_t next = 0;              // the first not yet looked at
  };

  // The first quad filed under `tile` that is not sent yet, or kNone.
  uint32_t Head(int tile);
  // Sends every quad filed under `tile`, and before each one filed under other tiles too,
  // the quads filed before it there.
  void Drain(int tile);
  void Emit(uint32_t quad);
  // Sends every quad filed, tile by tile.
  void Send();

  float scale_x_ = 0, scale_y_ = 0;
  int columns_ = 0, rows_ = 0;
  std::vector<Quad> quads_;   // added since the last Clear
  std::vector<Queue> tiles_;  // row by row
  std::vector<int> waiting_;  // tiles with quads filed
  std::vector<uint32_t> order_;
  struct Frame {
    int tile;
    uint32_t until;  // drain up to this quad
  };
  std::vector<Frame> stack_;  // Drain's work, kept to spare allocations
};

}  // namespace platform::gl
