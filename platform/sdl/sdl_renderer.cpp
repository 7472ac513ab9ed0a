// Engines 1 and 2: SDL's own 2D renderer, accelerated or in software. Each quad is handed
// to SDL_RenderGeometry as it comes, so these engines share no drawing code with engine 0
// and a fall-back really lands on something different.
#include <cstring>
#include <vector>

#include "platform/sdl/renderer.h"

namespace platform::sdl {
namespace {

// The SDL textures behind one of our textures. The masked copy, made only when the mask
// blend is used, has its alpha cut to 0 or 255: SDL has no alpha test, and blending with a
// two-level alpha gives the same picture.
struct SdlTexture {
  SDL_Texture* plain = nullptr;
  SDL_Texture* masked = nullptr;
};

SDL_BlendMode ToSdl(BlendMode mode) {
  switch (mode) {
    case BlendMode::Solid:
      return SDL_BLENDMODE_NONE;
    case BlendMode::Light:
      return SDL_BLENDMODE_ADD;
    case BlendMode::Shade:
      return SDL_BLENDMODE_MOD;
    case BlendMode::Mask:
    case BlendMode::Alpha:
      break;
  }
  return SDL_BLENDMODE_BLEND;
}

class SdlEngine : public Renderer {
 public:
  explicit SdlEngine(SDL_Renderer* renderer) : renderer_(renderer) {
    white_.pixels.width = white_.pixels.height = 1;
    white_.pixels.rgba = {255, 255, 255, 255};
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.name &&
        std::strncmp(info.name, "opengl", 6) == 0) {
      gl_flush_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
    }
  }
  ~SdlEngine() override {
    Release(white_);
    SDL_DestroyRenderer(renderer_);
  }

  void SetView(float vw, float vh, int ww, int wh) override {
    scale_x_ = ww / vw;
    scale_y_ = wh / vh;
  }

  void Clear() override {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }

  void Draw(const Quad& quad) override;
  void Flush() override {}
  // On OpenGL, the flush also starts the rasteriser on the frame, so a software one draws
  // it while the frame hook sleeps rather than when it is shown.
  void Submit() override {
    SDL_RenderFlush(renderer_);
    if (gl_flush_) gl_flush_();
  }
  // SDL gathers the geometry calls itself; each counts as one here.
  int64_t DrawCalls() const override { return draw_calls_; }

  void Present(int sync) override {
    int vsync = sync == 0 ? 0 : 1;
    if (vsync != vsync_) {
      SDL_RenderSetVSync(renderer_, vsync);
      vsync_ = vsync;
    }
    SDL_RenderPresent(renderer_);
  }

  Pixmap Read(int x, int y, int width, int height) override {
    Pixmap out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<size_t>(width) * height * 4);
    if (out.Empty()) return out;
    SDL_Rect rect{x, y, width, height};
    SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), width * 4);
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return out;
  }

  void Release(Texture& texture) override {
    auto* tex = reinterpret_cast<SdlTexture*>(texture.backend);
    if (tex) {
      SDL_DestroyTexture(tex->plain);
      if (tex->masked) SDL_DestroyTexture(tex->masked);
      delete tex;
    }
    texture.backend = 0;
    texture.dirty = true;
  }

 private:
  SDL_Texture* Prepare(Texture& texture, bool masked);
  SDL_Texture* MakeTexture(const Texture& texture);
  void FillMasked(const Texture& texture, SDL_Texture* target);

  SDL_Renderer* renderer_;
  void (*gl_flush_)() = nullptr;  // glFlush of the renderer's context, when it is OpenGL
  // Flat-coloured quads are drawn with this white texel, its corners spread over the
  // texel: SDL's software renderer blends untextured geometry, and geometry whose texture
  // coordinates all coincide, in the wrong mode.
  Texture white_;
  float scale_x_ = 1, scale_y_ = 1;
  int vsync_ = -1;
  int64_t draw_calls_ = 0;
  std::vector<uint8_t> scratch_;
};

SDL_Texture* SdlEngine::MakeTexture(const Texture& texture) {
  const Pixmap& px = texture.pixels;
  SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                       SDL_TEXTUREACCESS_STATIC, px.width, px.height);
  if (tex) {
    SDL_SetTextureScaleMode(tex, texture.filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  return tex;
}

void SdlEngine::FillMasked(const Texture& texture, SDL_Texture* target) {
  scratch_ = texture.pixels.rgba;
  for (size_t i = 3; i < scratch_.size(); i += 4) scratch_[i] = scratch_[i] >= 128 ? 255 : 0;
  SDL_UpdateTexture(target, nullptr, scratch_.data(), texture.pixels.width * 4);
}

SDL_Texture* SdlEngine::Prepare(Texture& texture, bool masked) {
  if (texture.pixels.Empty()) return nullptr;
  auto* tex = reinterpret_cast<SdlTexture*>(texture.backend);
  if (!tex) {
    SDL_Texture* plain = MakeTexture(texture);
    if (!plain) return nullptr;
    tex = new SdlTexture{plain, nullptr};
    texture.backend = reinterpret_cast<uintptr_t>(tex);
    texture.dirty = true;
  }
  if (texture.dirty) {
    SDL_UpdateTexture(tex->plain, nullptr, texture.pixels.rgba.data(), texture.pixels.width * 4);
    if (tex->masked) FillMasked(texture, tex->masked);
    texture.dirty = false;
  }
  if (!masked) return tex->plain;
  if (!tex->masked) {
    tex->masked = MakeTexture(texture);
    if (!tex->masked) return nullptr;
    FillMasked(texture, tex->masked);
  }
  return tex->masked;
}

void SdlEngine::Draw(const Quad& quad) {
  bool mask = quad.blend == BlendMode::Mask;
  SDL_Color color{quad.color.r, quad.color.g, quad.color.b, quad.color.a};
  if (mask) {
    // The alpha test passes or fails as a whole for the quad's own alpha.
    if (color.a < 128) return;
    color.a = 255;
  }
  Texture& source = quad.texture ? *quad.texture : white_;
  SDL_Texture* tex = Prepare(source, mask);
  if (!tex) return;
  const float iu = 1.0f / source.pixels.width, iv = 1.0f / source.pixels.height;
  SDL_SetTextureBlendMode(tex, ToSdl(quad.blend));
  static const Vertex kWhiteCorners[4] = {{0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 1}};
  SDL_Vertex verts[4];
  for (int i = 0; i < 4; ++i) {
    const Vertex& v = quad.v[i];
    const Vertex& uv = quad.texture ? v : kWhiteCorners[i];
    verts[i] = SDL_Vertex{{v.x * scale_x_, v.y * scale_y_}, color, {uv.u * iu, uv.v * iv}};
  }
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, tex, verts, 4, kIndices, 6);
  ++draw_calls_;
}

}  // namespace

std::unique_ptr<Renderer> CreateSdlRenderer(SDL_Window* window, bool accelerated) {
  Uint32 flags = accelerated ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
  if (!renderer) return nullptr;
  return std::make_unique<SdlEngine>(renderer);
}

}  // namespace platform::sdl
