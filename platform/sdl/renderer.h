// What the SDL window needs from a drawing engine: quads in, pixels and frames out.
// Engine 0 is our own batched OpenGL renderer; engines 1 and 2 are SDL's 2D renderers. The
// table of engines, with their makers, is in graphics.cpp.
#pragma once
#include <SDL.h>

#include <memory>

#include "platform/graphics.h"

namespace platform::sdl {

class Renderer {
 public:
  virtual ~Renderer() = default;

  // Virtual-screen units of the quads, stretched onto the window's pixels.
  virtual void SetView(float virtual_w, float virtual_h, int window_w, int window_h) = 0;
  // Clears the back buffer to black; quads still queued are dropped with it.
  virtual void Clear() = 0;
  virtual void Draw(const Quad& quad) = 0;
  // Draws whatever is queued.
  virtual void Flush() = 0;
  // Hands what is queued to the rasteriser without waiting for it to finish.
  virtual void Submit() { Flush(); }
  // Shows the back buffer; sync 0 does not wait for the vertical blank.
  virtual void Present(int sync) = 0;
  // Window pixels of the back buffer, top row first, opaque; the rectangle lies inside
  // the window.
  virtual Pixmap Read(int x, int y, int width, int height) = 0;
  // Forgets the engine's copy of the texture.
  virtual void Release(Texture& texture) = 0;
  // Draw calls handed to the rasteriser so far (for benchmarks).
  virtual int64_t DrawCalls() const = 0;
};

// Nothing when the engine cannot start on `window`.
std::unique_ptr<Renderer> CreateGlRenderer(SDL_Window* window);
std::unique_ptr<Renderer> CreateSdlRenderer(SDL_Window* window, bool accelerated);

}  // namespace platform::sdl
