// The real display: an SDL window drawn by one of three engines (our OpenGL renderer,
// SDL's accelerated renderer, SDL's software renderer), the virtual resolution stretched
// over the whole window.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/graphics.h"
#include "platform/input.h"

namespace platform::sdl {

class Renderer;
class SdlInput;

class SdlGraphics : public Graphics {
 public:
  SdlGraphics();
  ~SdlGraphics() override;

  // Flip hands the new events to `input` and tells it a frame was shown (set once by the
  // back-end).
  void SetEventSink(SdlInput* input) { input_ = input; }
  SDL_Window* Window() const { return window_; }

  void SetAppTitle(const std::string& title) override;
  std::vector<DisplayMode> GraphicsModes() override;
  void SetGraphicsDriver(int engine) override;
  int GraphicsDriver() const override { return engine_; }
  bool OpenDisplay(int width, int height, int depth, int hertz) override;
  void EndGraphics() override;
  bool DisplayOpen() const override { return window_ != nullptr; }
  void Cls() override;
  void Flip(int sync) override;
  void Submit() override;
  Pixmap GrabPixmap(int x, int y, int width, int height) override;
  int DisplayWidth() const override { return window_w_; }
  int DisplayHeight() const override { return window_h_; }
  // Draw calls the engine has made since the display opened (for benchmarks).
  int64_t DrawCalls() const;

 protected:
  void SubmitQuad(const Quad& quad) override;
  void ReleaseTexture(Texture& texture) override;
  void FlushQueued() override;

 private:
  // Tells the engine about a change of the virtual resolution.
  void SyncView();
  bool GoFullScreen(int width, int height, int depth, int hertz);

  std::string title_;
  int engine_ = kEngineOpenGL;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  int window_w_ = 0, window_h_ = 0;
  float view_w_ = 0, view_h_ = 0;  // the virtual size the engine was last told
  SdlInput* input_ = nullptr;
};

}  // namespace platform::sdl
