// The real display: an SDL window drawn by one of three engines (our OpenGL renderer,
// SDL's accelerated renderer, SDL's software renderer), the virtual resolution stretched
// over the whole window.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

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
  // Frames presented, and frames left out because they showed what was on screen already.
  int64_t FramesPresented() const { return presented_; }
  int64_t FramesLeftOut() const { return left_out_; }
  // The window's pixels can no longer be trusted (exposed, resized, shown again): the next
  // frame is drawn and presented whatever it shows.
  void PictureLost() { picture_lost_ = true; }

 protected:
  void SubmitQuad(const Quad& quad) override;
  void ReleaseTexture(Texture& texture) override;
  void FlushQueued() override;

 private:
  // Tells the engine about a change of the virtual resolution.
  void SyncView();
  // A quad as the frame drew it, with the version of its texture's pixels.
  struct Drawn {
    Quad quad;
    uint64_t version = 0;
    bool operator==(const Drawn& o) const;
  };
  bool ShowsWhatIsShown() const;
  void Commit();
  bool GoFullScreen(int width, int height, int depth, int hertz);

  std::string title_;
  int engine_ = kEngineOpenGL;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  int window_w_ = 0, window_h_ = 0;
  float view_w_ = 0, view_h_ = 0;  // the virtual size the engine was last told
  SdlInput* input_ = nullptr;
  // The frame is recorded from its Cls and handed to the engine only once it is known to
  // differ from the one on screen: an idle title then costs no drawing and no presenting.
  std::vector<Drawn> frame_, shown_;
  bool frame_cleared_ = false;   // this frame began with Cls
  bool frame_committed_ = false; // this frame went to the engine
  bool picture_lost_ = true;
  float shown_view_w_ = 0, shown_view_h_ = 0;
  int64_t presented_ = 0, left_out_ = 0;
};

}  // namespace platform::sdl
