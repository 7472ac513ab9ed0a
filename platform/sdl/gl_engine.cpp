// Engine 0: our batched OpenGL renderer in an SDL window with its own GL context.
#include "platform/gl/batch_renderer.h"
#include "platform/sdl/renderer.h"

namespace platform::sdl {
namespace {

class GlEngine : public Renderer {
 public:
  GlEngine(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
  // The batch renderer is destroyed first, while the context it draws through still exists.
  ~GlEngine() override {
    batch_.reset();
    SDL_GL_DeleteContext(context_);
  }

  void SetView(float vw, float vh, int ww, int wh) override { batch_->SetView(vw, vh, ww, wh); }
  void Clear() override { batch_->Clear(); }
  void Draw(const Quad& quad) override { batch_->Draw(quad); }
  void Flush() override { batch_->Flush(); }
  void Submit() override {
    batch_->Flush();
    glFlush();
  }
  void Present(int sync) override {
    // Quads still batched must be drawn before the swap, or they would miss this frame.
    batch_->Flush();
    // Any nonzero sync counts as one: a sync of 2 gives interval 1.
    int interval = sync == 0 ? 0 : 1;
    if (interval != interval_) {
      SDL_GL_SetSwapInterval(interval);
      interval_ = interval;
    }
    SDL_GL_SwapWindow(window_);
  }
  Pixmap Read(int x, int y, int width, int height) override {
    return batch_->Read(x, y, width, height);
  }
  void Release(Texture& texture) override { batch_->Release(texture); }
  int64_t DrawCalls() const override { return batch_->DrawCalls(); }

  // Needs the context current and must run before any drawing call, since those use batch_
  // unchecked.
  void Start() { batch_ = std::make_unique<gl::BatchRenderer>(SDL_GL_GetProcAddress); }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
  std::unique_ptr<gl::BatchRenderer> batch_;
  // Not a value Present can ask for, so its first call always sets the interval.
  int interval_ = -1;
};

}  // namespace

// Null means no context could be created or made current; the window stays the caller's either
// way.
std::unique_ptr<Renderer> CreateGlRenderer(SDL_Window* window) {
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return nullptr;
  if (SDL_GL_MakeCurrent(window, context) != 0) {
    SDL_GL_DeleteContext(context);
    return nullptr;
  }
  auto engine = std::make_unique<GlEngine>(window, context);
  engine->Start();
  return engine;
}

}  // namespace platform::sdl
