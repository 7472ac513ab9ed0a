// The batch renderer hands a run's quads to OpenGL tile by tile, and only ever swaps two
// quads that cannot share a pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/gl/tile_order.h"

namespace {

using platform::gl::TileOrder;

struct Box {
  float x0, y0, x1, y1;  // virtual units
};

void Add(TileOrder& order, const Box& b) {
  const float x[4] = {b.x0, b.x1, b.x1, b.x0};
  const float y[4] = {b.y0, b.y0, b.y1, b.y1};
  order.Add(x, y);
}

// Window pixels a box can light: those whose centre it may cover.
bool MayShare(const Box& a, const Box& b, float scale) {
  return a.x0 * scale <= b.x1 * scale + 1 && b.x0 * scale <= a.x1 * scale + 1 &&
         a.y0 * scale <= b.y1 * scale + 1 && b.y0 * scale <= a.y1 * scale + 1;
}

// Every quad once, and every two that may share a pixel in drawing order.
void ExpectSamePicture(const std::vector<Box>& boxes, const std::vector<uint32_t>& order,
                       float scale) {
  ASSERT_EQ(order.size(), boxes.size());
  std::vector<size_t> place(boxes.size(), boxes.size());
  for (size_t i = 0; i < order.size(); ++i) {
    ASSERT_LT(order[i], boxes.size());
    ASSERT_EQ(place[order[i]], boxes.size()) << "quad " << order[i] << " twice";
    place[order[i]] = i;
  }
  for (size_t a = 0; a < boxes.size(); ++a) {
    for (size_t b = a + 1; b < boxes.size(); ++b) {
      if (MayShare(boxes[a], boxes[b], scale)) {
        ASSERT_LT(place[a], place[b]) << "quads " << a << " and " << b << " swapped";
      }
    }
  }
}

TEST(TileOrder, KeepsTheOrderOfQuadsThatMayShareAPixel) {
  // Small sprites, sprites across tile edges, large ones over many tiles and the window's
  // edge, on a window whose virtual units are half a pixel.
  for (uint32_t seed : {1u, 2u, 3u}) {
    TileOrder order;
    order.SetView(400, 300, 800, 600);
    std::vector<Box> boxes;
    auto next = [&seed](int range) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<float>((seed >> 8) % static_cast<uint32_t>(range));
    };
    for (int i = 0; i < 3000; ++i) {
      const float size = i % 50 == 0 ? next(300) : i % 5 == 0 ? next(40) : 1 + next(4);
      const float x = next(440) - 20, y = next(340) - 20;
      boxes.push_back({x, y, x + size, y + size * 0.7f});
      Add(order, boxes.back());
    }
    ExpectSamePicture(boxes, order.Finish(), 2);
  }
}

TEST(TileOrder, GathersEachTilesQuads) {
  // Quads alternate between two tiles far apart: they go out as two groups.
  TileOrder order;
  order.SetView(640, 480, 640, 480);
  std::vector<Box> boxes;
  for (int i = 0; i < 10; ++i) {
    boxes.push_back(i % 2 ? Box{300, 300, 304, 304} : Box{10, 10, 14, 14});
    Add(order, boxes.back());
  }
  const std::vector<uint32_t> got = order.Finish();
  ExpectSamePicture(boxes, got, 1);
  EXPECT_EQ(got, (std::vector<uint32_t>{0, 2, 4, 6, 8, 1, 3, 5, 7, 9}));
}

TEST(TileOrder, QuadsOverSeveralTilesWaitForTheQuadsBeforeThemInEach) {
  // 2 straddles the edge between tiles 0 and 1, so 1 (tile 1) goes before it and 3 after.
  TileOrder order;
  order.SetView(640, 480, 640, 480);
  const std::vector<Box> boxes = {{10, 10, 14, 14},  // tile 0
                                  {80, 10, 84, 14},  // tile 1
                                  {60, 10, 68, 14},  // tiles 0 and 1
                                  {90, 10, 94, 14},  // tile 1
                                  {20, 10, 24, 14}};  // tile 0
  for (const Box& b : boxes) Add(order, b);
  const std::vector<uint32_t> got = order.Finish();
  ExpectSamePicture(boxes, got, 1);
  EXPECT_EQ(got, (std::vector<uint32_t>{0, 1, 2, 4, 3}));
}

TEST(TileOrder, UnknownPlacesKeepDrawingOrder) {
  // NaN corners, corners at both infinities, and quads before any view: they go out after
  // every quad before them and before every quad after them.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  TileOrder order;
  order.SetView(640, 480, 640, 480);
  Add(order, {300, 300, 304, 304});
  Add(order, {10, 10, 14, 14});
  Add(order, {nan, 10, 14, 14});
  Add(order, {300, 300, 304, 304});
  Add(order, {-inf, 10, inf, 14});
  Add(order, {10, 10, 14, 14});
  Add(order, {0, 0, 640, 480});  // over every tile: not filed, sent in place
  Add(order, {300, 300, 304, 304});
  EXPECT_EQ(order.Finish(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));

  TileOrder unset;
  Add(unset, {300, 300, 304, 304});
  Add(unset, {10, 10, 14, 14});
  EXPECT_EQ(unset.Finish(), (std::vector<uint32_t>{0, 1}));
}

TEST(TileOrder, ClearForgetsTheRun) {
  TileOrder order;
  order.SetView(640, 480, 640, 480);
  Add(order, {300, 300, 304, 304});
  Add(order, {10, 10, 14, 14});
  order.Clear();
  Add(order, {10, 10, 14, 14});
  EXPECT_EQ(order.Finish(), (std::vector<uint32_t>{0}));
  order.Clear();
  EXPECT_TRUE(order.Finish().empty());
}

}  // namespace
