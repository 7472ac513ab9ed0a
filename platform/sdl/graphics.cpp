// The SDL window, its display modes and the choice of engine; drawing itself is the
// engine's (platform/sdl/renderer.h).
#include "platform/sdl/graphics.h"

#include <algorithm>
#include <cstring>

#include "platform/engines.h"
#include "platform/sdl/input.h"
#include "platform/sdl/renderer.h"

namespace platform::sdl {
namespace {

// After SDL_Quit (the process is ending) windows, contexts and textures are gone with it
// and must not be touched again.
bool VideoAlive() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Our renderer draws on a window made for OpenGL.
bool WantsGlWindow(EngineStart start) { return start == EngineStart::kOurOpenGL; }

// The renderer an engine's row starts on `window` (platform/engines.h); nothing when the
// engine cannot start there.
std::unique_ptr<Renderer> StartRenderer(EngineStart start, SDL_Window* window) {
  switch (start) {
    case EngineStart::kOurOpenGL: return CreateGlRenderer(window);
    case EngineStart::kSdlAccelerated: return CreateSdlRenderer(window, true);
    case EngineStart::kSdlSoftware: return CreateSdlRenderer(window, false);
  }
  return nullptr;
}

}  // namespace

SdlGraphics::SdlGraphics() = default;

SdlGraphics::~SdlGraphics() { EndGraphics(); }

void SdlGraphics::SetAppTitle(const std::string& title) {
  title_ = title;
  if (window_) SDL_SetWindowTitle(window_, title_.c_str());
}

std::vector<DisplayMode> SdlGraphics::GraphicsModes() {
  std::vector<DisplayMode> modes;
  if (!VideoAlive()) return modes;
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
    modes.push_back(DisplayMode{m.w, m.h, static_cast<int>(SDL_BITSPERPIXEL(m.format)),
                                m.refresh_rate});
  }
  return modes;
}

void SdlGraphics::SetGraphicsDriver(int engine) {
  if (FindEngine(engine)) engine_ = engine;
}

bool SdlGraphics::GoFullScreen(int width, int height, int depth, int hertz) {
  // The exact mode when the system has it, else any of that size.
  SDL_DisplayMode chosen{};
  bool found = false;
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w != width || m.h != height) continue;
    bool exact = static_cast<int>(SDL_BITSPERPIXEL(m.format)) == depth &&
                 (hertz == 0 || m.refresh_rate == hertz);
    if (!found || exact) chosen = m;
    found = true;
    if (exact) break;
  }
  if (!found) return false;
  return SDL_SetWindowDisplayMode(window_, &chosen) == 0 &&
         SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
}

bool SdlGraphics::OpenDisplay(int width, int height, int depth, int hertz) {
  EndGraphics();
  failure_ = {};
  if (!VideoAlive() || width <= 0 || height <= 0) {
    failure_.reason = VideoAlive() ? "no size" : "video is not running";
    return false;
  }
  const EngineRow& engine = *FindEngine(engine_);
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (WantsGlWindow(engine.start)) {
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    flags |= SDL_WINDOW_OPENGL;
  }
  SDL_ClearError();
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             width, height, flags);
  if (!window_) {
    failure_.reason = SDL_GetError();
    return false;
  }
  bool ok = depth == 0 || GoFullScreen(width, height, depth, hertz);
  if (ok) {
    renderer_ = StartRenderer(engine.start, window_);
    ok = renderer_ != nullptr;
  }
  if (!ok) {
    failure_.reason = SDL_GetError();
    if (failure_.reason.empty()) failure_.reason = "no full-screen mode of that size";
    renderer_.reset();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_ShowWindow(window_);
  SDL_GetWindowSize(window_, &window_w_, &window_h_);
  view_w_ = view_h_ = 0;
  SyncView();
  // Both buffers start black.
  for (int i = 0; i < 2; ++i) {
    renderer_->Clear();
    renderer_->Present(0);
  }
  SDL_StartTextInput();
  frame_.clear();
  shown_.clear();
  frame_cleared_ = frame_committed_ = false;
  picture_lost_ = true;
  if (input_) input_->WindowChanged();
  return true;
}

void SdlGraphics::EndGraphics() {
  if (!VideoAlive()) {
    // SDL took the window and everything in it down already.
    (void)renderer_.release();
    window_ = nullptr;
  }
  Graphics::EndGraphics();
  renderer_.reset();
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  window_w_ = window_h_ = 0;
}

void SdlGraphics::SyncView() {
  if (view_w_ == virtual_w_ && view_h_ == virtual_h_) return;
  view_w_ = virtual_w_;
  view_h_ = virtual_h_;
  renderer_->SetView(view_w_, view_h_, window_w_, window_h_);
}

bool SdlGraphics::Drawn::operator==(const Drawn& o) const {
  for (int i = 0; i < 4; ++i) {
    const Vertex &a = quad.v[i], &b = o.quad.v[i];
    if (a.x != b.x || a.y != b.y || a.u != b.u || a.v != b.v) return false;
  }
  const Color &a = quad.color, &b = o.quad.color;
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a && quad.blend == o.quad.blend &&
         quad.texture == o.quad.texture && version == o.version;
}

// A frame that began with Cls and drew the very quads of the frame on screen, with the same
// texels and view, would show the same picture.
bool SdlGraphics::ShowsWhatIsShown() const {
  return !picture_lost_ && frame_cleared_ && shown_view_w_ == virtual_w_ &&
         shown_view_h_ == virtual_h_ && frame_ == shown_;
}

// Hands the frame recorded so far to the engine; what the frame draws later goes straight on.
void SdlGraphics::Commit() {
  if (frame_committed_ || !renderer_) return;
  frame_committed_ = true;
  SyncView();
  if (frame_cleared_) renderer_->Clear();
  for (const Drawn& d : frame_) renderer_->Draw(d.quad);
}

void SdlGraphics::Cls() {
  if (!renderer_) return;
  frame_.clear();
  frame_cleared_ = true;
  frame_committed_ = false;
}

void SdlGraphics::Flip(int sync) {
  if (renderer_) {
    if (!frame_committed_ && ShowsWhatIsShown()) {
      ++left_out_;
    } else {
      Commit();
      renderer_->Present(sync);
      ++presented_;
      shown_ = frame_;
      shown_view_w_ = virtual_w_;
      shown_view_h_ = virtual_h_;
      picture_lost_ = false;
    }
    // A frame drawn without a Cls draws over this one's pixels.
    frame_.clear();
    frame_cleared_ = false;
    frame_committed_ = false;
  }
  if (input_) {
    input_->PollSystem();
    input_->FrameShown();
  }
}

void SdlGraphics::SubmitQuad(const Quad& quad) {
  if (!renderer_) return;
  frame_.push_back({quad, quad.texture ? quad.texture->version : 0});
  if (frame_committed_) {
    SyncView();
    renderer_->Draw(quad);
  }
}

void SdlGraphics::ReleaseTexture(Texture& texture) {
  if (renderer_) {
    Commit();  // the frame's quads may draw with it
    renderer_->Release(texture);
  } else {
    texture.backend = 0;
    texture.dirty = true;
  }
}

void SdlGraphics::Submit() {
  if (!renderer_ || (!frame_committed_ && ShowsWhatIsShown())) return;
  Commit();
  renderer_->Submit();
}

int64_t SdlGraphics::DrawCalls() const { return renderer_ ? renderer_->DrawCalls() : 0; }

void SdlGraphics::FlushQueued() {
  if (!renderer_) return;
  Commit();
  renderer_->Flush();
}

Pixmap SdlGraphics::GrabPixmap(int x, int y, int width, int height) {
  Pixmap out;
  if (width <= 0 || height <= 0) return out;
  out.width = width;
  out.height = height;
  out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  // Only the part inside the window is read; the rest stays transparent black.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + width, window_w_), y1 = std::min(y + height, window_h_);
  if (!renderer_ || x0 >= x1 || y0 >= y1) return out;
  FlushQueued();
  Pixmap part = renderer_->Read(x0, y0, x1 - x0, y1 - y0);
  for (int row = 0; row < part.height; ++row) {
    std::memcpy(out.Pixel(x0 - x, y0 - y + row), part.Pixel(0, row),
                static_cast<size_t>(part.width) * 4);
  }
  return out;
}

}  // namespace platform::sdl
