// Our OpenGL renderer draws each run of quads that share a texture and a blend mode with
// one call, and never lets a texture change reach quads queued before it.
#include <gtest/gtest.h>

#include "platform/gl/batch_renderer.h"
#include "sdl/shared_backend.h"

namespace {

using platform::BlendMode;
using platform::Quad;
using platform::Texture;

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

class GlBatching : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!sdl_test::HaveDisplay()) GTEST_SKIP() << "no display to open";
    g_ = &sdl_test::SharedGraphics();
    g_->SetGraphicsDriver(platform::kEngineOpenGL);
    ASSERT_TRUE(g_->OpenDisplay(400, 300, 0, 60)) << SDL_GetError();
    // A renderer of our own on the display's current context.
    batch_ = std::make_unique<platform::gl::BatchRenderer>();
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
  std::unique_ptr<platform::gl::BatchRenderer> batch_;
  Texture a_, b_;
};

TEST_F(GlBatching, OneCallPerRunOfTextureAndBlend) {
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

TEST_F(GlBatching, ChangedTexturesDoNotReachQueuedQuads) {
  batch_->Draw(Square(0, 0, 10, &a_, BlendMode::Solid));
  a_.pixels = OnePixel(0, 0, 255);
  a_.dirty = true;
  batch_->Draw(Square(20, 0, 10, &a_, BlendMode::Solid));
  platform::Pixmap row = batch_->Read(0, 5, 30, 1);
  EXPECT_EQ(row.Pixel(5, 0)[0], 255) << "the first quad keeps the old red";
  EXPECT_EQ(row.Pixel(25, 0)[2], 255) << "the second quad has the new blue";
}

}  // namespace
