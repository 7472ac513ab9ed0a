// The batching OpenGL renderer: a run of quads with one texture and one blend mode costs
// one glDrawElements, so thousands of sprites cost a handful of draw calls.
#include "platform/gl/batch_renderer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gl/shader_programs.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace platform::gl {
namespace {

// Quads per draw call at most; a larger run is split.
constexpr size_t kMaxQuads = 16384;

// Acts on whichever texture is bound, so callers bind first. The minifying filter has to be set
// because OpenGL's default expects mipmaps, which are not uploaded here; clamping keeps linear
// filtering from mixing in the opposite edge.
void SetFilter(bool filtered) {
  GLint filter = filtered ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

BatchRenderer::BatchRenderer(ProcLookup lookup, Pipeline wanted) {
  if (wanted == Pipeline::kShaders) shaders_ = ShaderPrograms::Create(lookup);
  // A fixed-function renderer must not inherit a program or generic arrays left on by an earlier
  // shader renderer on this context.
  if (!shaders_) ShaderPrograms::Reset(lookup);
  vertices_.reserve(kMaxQuads * 4);
  ordered_.reserve(kMaxQuads * 4);
  indices_.resize(kMaxQuads * 6);
  // Quad q owns vertices 4q to 4q+3, so q = 2 gives 8, 9, 10 and 8, 10, 11. The pattern doesn't
  // depend on what is drawn, so one table serves every flush.
  for (GLuint q = 0; q < kMaxQuads; ++q) {
    const GLuint corner[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) indices_[q * 6 + i] = q * 4 + corner[i];
  }
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture_size_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);  // negative scales mirror quads, turning them round
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // Sets the threshold for Mask, where the test is switched on: alpha 128 of 255 passes and 127 is
  // dropped.
  glAlphaFunc(GL_GEQUAL, 0.5f);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (!shaders_) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  // White leaves the vertex colour unchanged under GL_MODULATE. Its name also marks a run as flat,
  // which Flush tests for.
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  SetFilter(false);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
}

// Needs the context still current. Textures made by Prepare are not freed here; they go through
// Release.
BatchRenderer::~BatchRenderer() {
  glDeleteTextures(1, &white_);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
}

void BatchRenderer::SetView(float virtual_w, float virtual_h, int window_w, int window_h) {
  // Queued quads were placed under the old view, and order_.SetView below discards its queue, so
  // they must be drawn first.
  Flush();
  window_h_ = window_h;
  glViewport(0, 0, window_w, window_h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Bottom is virtual_h and top is 0, which puts the origin at the top left with y downwards.
  glOrtho(0, virtual_w, virtual_h, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  if (shaders_) shaders_->SetView(virtual_w, virtual_h);
  order_.SetView(virtual_w, virtual_h, window_w, window_h);
}

// Queued quads are dropped undrawn, since the clear would paint over them. vertices_ and order_
// are emptied together because quad numbers in order_ index vertices_.
void BatchRenderer::Clear() {
  vertices_.clear();
  order_.Clear();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

GLuint BatchRenderer::Prepare(Texture& texture) {
  const Pixmap& px = texture.pixels;
  if (px.Empty() || px.width > max_texture_size_ || px.height > max_texture_size_) return 0;
  GLuint id = static_cast<GLuint>(texture.backend);
  if (id != 0 && !texture.dirty) return id;
  // The queued run may still need the old pixels.
  if (id != 0 && id == run_texture_) Flush();
  if (id == 0) {
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    SetFilter(texture.filtered);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, px.width, px.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 px.rgba.data());
    texture.backend = id;
  } else {
    glBindTexture(GL_TEXTURE_2D, id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, px.width, px.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    px.rgba.data());
  }
  texture.dirty = false;
  // The driver holds the texture now: a copy of ours would only double the memory.
  if (texture.upload_only) std::vector<uint8_t>().swap(texture.pixels.rgba);
  return id;
}

void BatchRenderer::Draw(const Quad& quad) {
  GLuint id = white_;
  float iu = 1, iv = 1;
  if (quad.texture) {
    id = Prepare(*quad.texture);
    if (id == 0) return;
    // Quad coordinates count texels and OpenGL wants 0 to 1: u = 16 in a 64-pixel-wide texture
    // becomes 0.25.
    iu = 1.0f / quad.texture->pixels.width;
    iv = 1.0f / quad.texture->pixels.height;
  }
  // A run ends when the texture or blend mode changes, or at 65536 vertices, as many as indices_
  // covers. The flush has to come before the run_ fields are overwritten, because it draws with
  // them.
  if (!vertices_.empty() &&
      (id != run_texture_ || quad.blend != run_blend_ || vertices_.size() >= kMaxQuads * 4)) {
    Flush();
  }
  if (vertices_.empty()) run_opaque_ = true;
  run_texture_ = id;
  run_blend_ = quad.blend;
  const Color& c = quad.color;
  run_opaque_ = run_opaque_ && c.a == 255;
  float xs[4], ys[4];
  for (int i = 0; i < 4; ++i) {
    const Vertex& v = quad.v[i];
    vertices_.push_back(GpuVertex{v.x, v.y, v.u * iu, v.v * iv, c.r, c.g, c.b, c.a});
    xs[i] = v.x;
    ys[i] = v.y;
  }
  // One Add per four vertices keeps the quad's number in order_ equal to its place in vertices_.
  order_.Add(xs, ys);
}

void BatchRenderer::ApplyBlend(BlendMode mode) {
  // Repeated modes cost no GL calls. This relies on nothing else changing the blend or alpha-test
  // state; blend_applied_ forces the first call through.
  if (blend_applied_ && mode == applied_blend_) return;
  blend_applied_ = true;
  applied_blend_ = mode;
  if (mode == BlendMode::Mask) {
    glEnable(GL_ALPHA_TEST);
  } else {
    glDisable(GL_ALPHA_TEST);
  }
  switch (mode) {
    case BlendMode::Mask:
    case BlendMode::Solid:
      glDisable(GL_BLEND);
      return;
    case BlendMode::Alpha:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Light:
      // Adds the source, weighted by its alpha, to what is there, so it can only brighten.
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    case BlendMode::Shade:
      // Multiplies what is there by the source colour: 200 under a source of 128 becomes about
      // 100. Source alpha has no effect on the colour.
      glBlendFunc(GL_DST_COLOR, GL_ZERO);
      break;
  }
  glEnable(GL_BLEND);
}

// Draws the queued run and empties the queue. The run_ fields keep their values, so a later Flush
// from Prepare or Release with nothing queued simply returns.
void BatchRenderer::Flush() {
  if (vertices_.empty()) return;
  // Flat colour needs no texture lookup, and alpha blending of opaque quads is plain
  // drawing: on a software rasteriser both save most of the cost of filling a pixel.
  const bool flat = run_texture_ == white_;
  if (shaders_) {
    if (flat) {
      shaders_->UseFlat();
    } else {
      shaders_->UseTextured();
      glBindTexture(GL_TEXTURE_2D, run_texture_);
    }
  } else if (flat) {
    glDisable(GL_TEXTURE_2D);
  } else {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, run_texture_);
  }
  BlendMode mode = run_blend_;
  // Limited to flat runs: a texture may hold translucent pixels even when the quads' own alpha is
  // 255.
  if (flat && mode == BlendMode::Alpha && run_opaque_) mode = BlendMode::Solid;
  ApplyBlend(mode);
  // The quads go to OpenGL tile by tile, their vertices one after the next in that order.
  const std::vector<uint32_t>& order = order_.Finish();
  ordered_.resize(vertices_.size());
  GpuVertex* out = ordered_.data();
  for (uint32_t quad : order) {
    std::memcpy(out, &vertices_[quad * 4], 4 * sizeof(GpuVertex));
    out += 4;
  }
  // Must follow the resize and copy above, as the pointers lead straight into ordered_ and are
  // read during the draw call.
  SetArrays();
  // With the range given, the driver need not read every index to find it.
  glDrawRangeElements(GL_TRIANGLES, 0, static_cast<GLuint>(ordered_.size() - 1),
                      static_cast<GLsizei>(ordered_.size() / 4 * 6), GL_UNSIGNED_INT,
                      indices_.data());
  ++draw_calls_;
  vertices_.clear();
  order_.Clear();
}

void BatchRenderer::SetArrays() {
  const GLsizei stride = sizeof(GpuVertex);
  const GpuVertex& first = ordered_[0];
  if (shaders_) {
    shaders_->AttributePointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride, &first.x);
    shaders_->AttributePointer(kTexcoord, 2, GL_FLOAT, GL_FALSE, stride, &first.u);
    // GL_TRUE maps bytes 0..255 to 0..1, as glColorPointer does for unsigned bytes.
    shaders_->AttributePointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, &first.r);
  } else {
    glVertexPointer(2, GL_FLOAT, stride, &first.x);
    glTexCoordPointer(2, GL_FLOAT, stride, &first.u);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, &first.r);
  }
}

Pixmap BatchRenderer::Read(int x, int y, int width, int height) {
  Flush();
  Pixmap out;
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<size_t>(width) * height * 4);
  if (out.Empty()) return out;
  std::vector<uint8_t> rows(out.rgba.size());
  glReadBuffer(GL_BACK);
  // The bottom-up start row: in a window 600 high, y = 10 and height = 100 start at 600 - 10 - 100
  // = 490.
  glReadPixels(x, window_h_ - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL counts rows from the bottom.
  const size_t row_bytes = static_cast<size_t>(width) * 4;
  for (int r = 0; r < height; ++r) {
    std::memcpy(out.Pixel(0, r), &rows[(height - 1 - r) * row_bytes], row_bytes);
  }
  // The back buffer's alpha is a by-product of blending or may not exist, so the result is made
  // opaque.
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return out;
}

void BatchRenderer::Release(Texture& texture) {
  GLuint id = static_cast<GLuint>(texture.backend);
  if (id != 0) {
    // Queued quads still need this texture, so they are drawn before it is deleted.
    if (id == run_texture_) Flush();
    glDeleteTextures(1, &id);
    if (run_texture_ == id) run_texture_ = 0;
  }
  // With no name and the dirty flag set, the texture can be drawn again: Prepare then uploads it
  // afresh.
  texture.backend = 0;
  texture.dirty = true;
}

}  // namespace platform::gl
