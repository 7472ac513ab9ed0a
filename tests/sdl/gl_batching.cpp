// Our OpenGL renderer draws each run of quads that share a texture and a blend mode with
// one call, never lets a texture change reach quads queued before it, and draws the same
// pixels with its shader programs as with the fixed-function pipeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gl/batch_renderer.h"
#include "sdl/shared_backend.h"

namespace {

using platform::BlendMode;
using platform::Quad;
using platform::Texture;
using platform::gl::BatchRenderer;
using Pipeline = BatchRenderer::Pipeline;

platform::Pixmap OnePixel(uint8_t r, uint8_t g, uint8_t b) {
  platform::Pixmap p;
  p.width = p.height = 1;
  p.rgba = {r, g, b, 255};
  return p;
}

Quad Square(float x, float y, float size, Texture* tex, BlendMode blend) {
  Quad q;
  q.v[0] = {x, y, 0, 0};
  q.v[1] = {x + size, y, 1, 0};
  q.v[2] = {x + size, y + size, 1, 1};
  q.v[3] = {x, y + size, 0, 1};
  q.texture = tex;
  q.blend = blend;
  return q;
}

class GlBatching : public ::testing::TestWithParam<Pipeline> {
 protected:
  void SetUp() override {
    if (!sdl_test::HaveDisplay()) GTEST_SKIP() << "no display to open";
    g_ = &sdl_test::SharedGraphics();
    g_->SetGraphicsDriver(platform::kEngineOpenGL);
    ASSERT_TRUE(g_->OpenDisplay(400, 300, 0, 60)) << SDL_GetError();
    // A renderer of our own on the display's current context.
    batch_ = std::make_unique<BatchRenderer>(SDL_GL_GetProcAddress, GetParam());
    // Mesa runs OpenGL 2.0 everywhere, so the shaders must not have fallen back.
    ASSERT_EQ(batch_->Drawing(), GetParam());
    batch_->SetView(400, 300, 400, 300);
    batch_->Clear();
    a_.pixels = OnePixel(255, 0, 0);
    b_.pixels = OnePixel(0, 255, 0);
  }
  void TearDown() override {
    if (!batch_) return;
    batch_->Release(a_);
    batch_->Release(b_);
    batch_.reset();
    g_->EndGraphics();
  }

  platform::sdl::SdlGraphics* g_ = nullptr;
  std::unique_ptr<BatchRenderer> batch_;
  Texture a_, b_;
};

TEST_P(GlBatching, OneCallPerRunOfTextureAndBlend) {
  int64_t start = batch_->DrawCalls();
  for (int i = 0; i < 5000; ++i) batch_->Draw(Square(i % 390, i % 290, 8, &a_, BlendMode::Alpha));
  EXPECT_EQ(batch_->DrawCalls(), start) << "nothing drawn before the run ends";
  batch_->Flush();
  EXPECT_EQ(batch_->DrawCalls(), start + 1);

  start = batch_->DrawCalls();
  Texture* textures[] = {&a_, &a_, &b_, &b_, &b_, nullptr, nullptr, &a_};
  for (Texture* t : textures) batch_->Draw(Square(0, 0, 4, t, BlendMode::Alpha));
  batch_->Draw(Square(0, 0, 4, &a_, BlendMode::Light));
  batch_->Flush();
  EXPECT_EQ(batch_->DrawCalls(), start + 5) << "a, b, flat, a, then a in another blend";
}

TEST_P(GlBatching, ChangedTexturesDoNotReachQueuedQuads) {
  batch_->Draw(Square(0, 0, 10, &a_, BlendMode::Solid));
  a_.pixels = OnePixel(0, 0, 255);
  a_.dirty = true;
  batch_->Draw(Square(20, 0, 10, &a_, BlendMode::Solid));
  platform::Pixmap row = batch_->Read(0, 5, 30, 1);
  EXPECT_EQ(row.Pixel(5, 0)[0], 255) << "the first quad keeps the old red";
  EXPECT_EQ(row.Pixel(25, 0)[2], 255) << "the second quad has the new blue";
}

INSTANTIATE_TEST_SUITE_P(BothPipelines, GlBatching,
                         ::testing::Values(Pipeline::kShaders, Pipeline::kFixedFunction),
                         [](const auto& info) {
                           return info.param == Pipeline::kShaders ? "Shaders" : "FixedFunction";
                         });

// A scene with what the pipelines could disagree on: turned and mirrored sprites, filtered
// and unfiltered textures sampled between texels, tints with every channel value in use,
// overlapping runs in every blend mode, flat quads, and colours whose packed channels are
// multiples of 256.
// One by one, every quad is drawn on its own, in drawing order.
platform::Pixmap DrawScene(Pipeline pipeline, bool one_by_one = false) {
  BatchRenderer batch(SDL_GL_GetProcAddress, pipeline);
  EXPECT_EQ(batch.Drawing(), pipeline);
  batch.SetView(200, 150, 400, 300);
  batch.Clear();
  Texture soft, sharp;
  for (Texture* t : {&soft, &sharp}) {
    t->pixels.width = t->pixels.height = 16;
    t->pixels.rgba.resize(16 * 16 * 4);
  }
  soft.filtered = true;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      uint8_t* a = soft.pixels.Pixel(x, y);
      uint8_t* b = sharp.pixels.Pixel(x, y);
      const uint8_t texel[4] = {static_cast<uint8_t>(x * 17), static_cast<uint8_t>(y * 17),
                                static_cast<uint8_t>((x ^ y) * 17),
                                static_cast<uint8_t>(std::min(255, (x + y) * 12))};
      std::copy(texel, texel + 4, a);
      std::copy(texel, texel + 4, b);
      b[3] = (x + y) % 3 == 0 ? 0 : 255;
    }
  }
  const BlendMode blends[] = {BlendMode::Alpha, BlendMode::Light, BlendMode::Shade,
                              BlendMode::Mask, BlendMode::Solid};
  uint32_t seed = 7;
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
  };
  for (int i = 0; i < 600; ++i) {
    const float cx = next(200), cy = next(150), size = 2 + next(40) * 0.37f;
    const float turn = next(360) * 3.14159265f / 180, mirror = i % 7 == 0 ? -1.0f : 1.0f;
    const float c = std::cos(turn), s = std::sin(turn);
    Quad q;
    const float xs[4] = {-1, 1, 1, -1}, ys[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
      const float lx = xs[k] * size * mirror, ly = ys[k] * size;
      q.v[k] = {cx + lx * c - ly * s, cy + lx * s + ly * c, xs[k] < 0 ? 0.5f : 15.5f,
                ys[k] < 0 ? 0.5f : 15.5f};
    }
    const uint8_t channel[] = {0, 1, 128, 254, 255};
    q.color = i % 3 == 0 ? platform::Color{channel[next(5)], channel[next(5)], channel[next(5)],
                                           channel[next(5)]}
                         : platform::Color{static_cast<uint8_t>(next(256)),
                                           static_cast<uint8_t>(next(256)),
                                           static_cast<uint8_t>(next(256)),
                                           static_cast<uint8_t>(next(256))};
    // Runs of 30 to 60 quads, so that a run has quads to put in tile order.
    q.blend = blends[(i / 60) % 5];
    Texture* textures[] = {&soft, &sharp, nullptr};
    q.texture = textures[(i / 30) % 3];
    batch.Draw(q);
    if (one_by_one) batch.Flush();
  }
  platform::Pixmap out = batch.Read(0, 0, 400, 300);
  batch.Release(soft);
  batch.Release(sharp);
  return out;
}

TEST(GlPipelines, ShadersDrawWhatTheFixedFunctionPipelineDraws) {
  if (!sdl_test::HaveDisplay()) GTEST_SKIP() << "no display to open";
  auto& g = sdl_test::SharedGraphics();
  g.SetGraphicsDriver(platform::kEngineOpenGL);
  ASSERT_TRUE(g.OpenDisplay(400, 300, 0, 60)) << SDL_GetError();
  const platform::Pixmap fixed = DrawScene(Pipeline::kFixedFunction);
  const platform::Pixmap shaded = DrawScene(Pipeline::kShaders);
  g.EndGraphics();
  ASSERT_EQ(fixed.rgba.size(), shaded.rgba.size());
  // Identical on Mesa's llvmpipe. Another driver may round a little differently: a colour
  // step here and there, or a pixel whose centre lies on a sprite's edge falling to the
  // other side.
  int off_by_one = 0, off_more = 0, lit = 0;
  for (size_t i = 0; i < fixed.rgba.size(); ++i) {
    int d = std::abs(fixed.rgba[i] - shaded.rgba[i]);
    off_by_one += d == 1;
    off_more += d > 1;
    lit += fixed.rgba[i] != 0;
  }
  EXPECT_GT(lit, static_cast<int>(fixed.rgba.size() / 4)) << "the scene drew something";
  EXPECT_LE(off_by_one, static_cast<int>(fixed.rgba.size() / 1000));
  EXPECT_LE(off_more, static_cast<int>(fixed.rgba.size() / 20000));
}

TEST(GlPipelines, RunsDrawnTileByTileLookAsDrawnInOrder) {
  if (!sdl_test::HaveDisplay()) GTEST_SKIP() << "no display to open";
  auto& g = sdl_test::SharedGraphics();
  g.SetGraphicsDriver(platform::kEngineOpenGL);
  ASSERT_TRUE(g.OpenDisplay(400, 300, 0, 60)) << SDL_GetError();
  const platform::Pixmap in_order = DrawScene(Pipeline::kShaders, true);
  const platform::Pixmap batched = DrawScene(Pipeline::kShaders);
  g.EndGraphics();
  EXPECT_TRUE(in_order.rgba == batched.rgba);
}

}  // namespace
