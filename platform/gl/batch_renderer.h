// Our OpenGL renderer: quads are gathered into one vertex array and drawn with a single
// call per run of quads that share a texture and a blend mode. On OpenGL 2.0 it draws with
// two small shader programs; on older contexts (or when they do not build) it uses only
// OpenGL 1.1 fixed-function calls. Both take client-side arrays and draw the same pixels.
// A current GL context is needed throughout.
#pragma once
#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gl/tile_order.h"
#include "platform/graphics.h"

namespace platform::gl {

class ShaderPrograms;

class BatchRenderer {
 public:
  // Finds an OpenGL entry point by name (SDL_GL_GetProcAddress, say).
  using ProcLookup = void* (*)(const char* name);
  enum class Pipeline { kShaders, kFixedFunction };

  // Without `lookup`, or on a context older than OpenGL 2.0, the fixed-function pipeline
  // draws whatever `wanted` says.
  explicit BatchRenderer(ProcLookup lookup = nullptr, Pipeline wanted = Pipeline::kShaders);
  ~BatchRenderer();
  BatchRenderer(const BatchRenderer&) = delete;
  BatchRenderer& operator=(const BatchRenderer&) = delete;

  void SetView(float virtual_w, float virtual_h, int window_w, int window_h);
  void Clear();
  void Draw(const Quad& quad);
  void Flush();
  // Window pixels, top row first; the rectangle must lie inside the window.
  Pixmap Read(int x, int y, int width, int height);
  void Release(Texture& texture);

  // Draw calls made so far (for benchmarks and tests).
  int64_t DrawCalls() const { return draw_calls_; }
  Pipeline Drawing() const { return shaders_ ? Pipeline::kShaders : Pipeline::kFixedFunction; }

 private:
  struct GpuVertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
  };

  // The GL texture for `texture`, created or refreshed as needed; 0 when it cannot be.
  GLuint Prepare(Texture& texture);
  void ApplyBlend(BlendMode mode);
  void SetArrays();

  std::unique_ptr<ShaderPrograms> shaders_;  // null: the fixed-function pipeline draws
  std::vector<GpuVertex> vertices_;  // the run's quads in drawing order
  TileOrder order_;                  // and the order to hand them to OpenGL
  std::vector<GpuVertex> ordered_;   // the run's quads in that order
  std::vector<GLuint> indices_;      // two triangles per quad, built once
  GLuint run_texture_ = 0;
  BlendMode run_blend_ = BlendMode::Alpha;
  bool run_opaque_ = true;  // every quad of the run has alpha 255
  bool blend_applied_ = false;
  BlendMode applied_blend_ = BlendMode::Alpha;
  GLuint white_ = 0;  // 1 x 1 texture for flat-coloured quads
  GLint max_texture_size_ = 0;
  int window_h_ = 0;
  int64_t draw_calls_ = 0;
};

}  // namespace platform::gl
