// Display and 2D drawing: the interface every graphics engine implements.
//
// The base class keeps what all engines share: the retained drawing state, the image and
// font tables (decoded with libpng and FreeType), the virtual resolution, and the turning
// of images, rectangles, lines and text into textured quads. An engine fills in only what
// differs: opening the display, drawing a quad, uploading a texture, presenting and
// reading back the frame.
//
// How a sprite travels from the framework to the screen (engine 0, the default):
//   drawimg (functions/draw.cpp)       counts it against the frame's budget, then calls
//   Graphics::DrawImage (graphics.cpp) which finds the frame's texels and, with the current
//                                      scale, turn, colour and blend, makes one Quad for
//   SdlGraphics::SubmitQuad            which tells the engine a changed virtual resolution
//                                      and hands the quad to the engine chosen at
//                                      OpenDisplay from the table in sdl/graphics.cpp:
//   GlEngine::Draw (sdl/gl_engine.cpp) forwards to
//   gl::BatchRenderer::Draw            which appends four vertices to one array; a change of
//                                      texture or blend, a read-back or the frame's end
//                                      draws the run with one glDrawElements call.
//   Flip -> GlEngine::Present          draws what is queued and swaps the window's buffers.
// GlEngine only forwards the drawing calls: it owns what is SDL's (the GL context, the swap
// and its interval), so the batch renderer holds no SDL and tests drive it directly.
// Engines 1 and 2 (sdl/sdl_renderer.cpp) take the same quads and hand each straight to
// SDL_RenderGeometry. The headless engine (headless/graphics.cpp) records the calls instead.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/image.h"

namespace platform {

struct DisplayMode {
  int width = 0, height = 0, depth = 0, hertz = 0;
};

// How a drawn pixel meets the one below: Solid replaces it, Alpha mixes by the alpha,
// Light adds, Shade multiplies, Mask keeps the solid pixels of a masked image. Callers name
// them; the numbers mean nothing outside the back-ends.
enum class BlendMode : int { Mask = 1, Solid = 2, Alpha = 3, Light = 4, Shade = 5 };

// Engines, by settings slot 3; each has its row in platform/engines.h.
enum Engine : int { kEngineOpenGL = 0, kEngineAccelerated = 1, kEngineSoftware = 2 };

// Image flags.
enum ImageFlag : int { kMasked = 1, kFiltered = 2, kDynamic = 8 };

struct Color {
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

// One corner of a quad, in virtual-screen units; u, v in texels of the texture.
struct Vertex {
  float x = 0, y = 0, u = 0, v = 0;
};

// A number no texture's pixels have had before (see Texture::version).
uint64_t NextTextureVersion();

// A texture as the base class keeps it; the engine caches its own object in `backend`.
struct Texture {
  Pixmap pixels;
  bool filtered = false;
  bool dirty = true;     // pixels changed since the engine last uploaded them
  // Names these pixels: new with every texture and every change, so two frames drawn with the
  // same texture and version show the same texels.
  uint64_t version = NextTextureVersion();
  // Nothing reads the pixels back once they are uploaded (a font's atlas): an engine that
  // needs no more of them may free them then, keeping the size.
  bool upload_only = false;
  uintptr_t backend = 0; // the engine's handle (0 = not uploaded yet)

  // After the pixels were written.
  void Changed() {
    dirty = true;
    version = NextTextureVersion();
  }
};

// A quad ready for an engine: four corners clockwise from the top-left, a colour with
// alpha, a blend mode and a texture (nullptr draws a flat colour).
struct Quad {
  Vertex v[4];
  Color color;
  BlendMode blend = BlendMode::Alpha;
  Texture* texture = nullptr;
};

struct DrawState {
  int r = 255, g = 255, b = 255;
  float alpha = 1;
  BlendMode blend = BlendMode::Alpha;
  float scale_x = 1, scale_y = 1;
  float rotation = 0;  // degrees, clockwise
  int font = 0;
};

class Graphics {
 public:
  Graphics();
  virtual ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // ---- Display --------------------------------------------------------------------
  virtual void SetAppTitle(const std::string& title) = 0;
  // Full-screen modes of the main display, in the order the system reports them.
  virtual std::vector<DisplayMode> GraphicsModes() = 0;
  // True when a full-screen mode of that size and depth exists; hertz 0 means any.
  bool GraphicsModeExists(int width, int height, int depth, int hertz);
  // Chooses the engine for the next OpenDisplay.
  virtual void SetGraphicsDriver(int engine) = 0;
  virtual int GraphicsDriver() const = 0;
  // Opens a window (depth 0) or the full screen. False when it cannot be opened, and then
  // LastFailure() says why.
  virtual bool OpenDisplay(int width, int height, int depth, int hertz) = 0;
  // Closes the display; every image and font handle becomes empty.
  virtual void EndGraphics();
  virtual bool DisplayOpen() const = 0;
  void SetVirtualResolution(float width, float height);
  float VirtualWidth() const { return virtual_w_; }
  float VirtualHeight() const { return virtual_h_; }
  virtual void Cls() = 0;
  // Starts rendering what has been drawn so far without waiting for it. The frame hook
  // calls it before it sleeps, so a software rasteriser works through the frame meanwhile.
  virtual void Submit() { FlushQueued(); }
  // Shows the back buffer; sync 0 does not wait for the vertical blank.
  virtual void Flip(int sync) = 0;

  // ---- Retained state ---------------------------------------------------------------
  void SetColor(int r, int g, int b);
  void GetColor(int& r, int& g, int& b) const;
  void SetAlpha(float alpha);
  float GetAlpha() const { return state_.alpha; }
  void SetBlend(BlendMode mode) { state_.blend = mode; }
  BlendMode GetBlend() const { return state_.blend; }
  void SetScale(float sx, float sy);
  void GetScale(float& sx, float& sy) const;
  void SetRotation(float degrees) { state_.rotation = degrees; }
  float GetRotation() const { return state_.rotation; }
  void SetImageFont(int font) { state_.font = font; }
  int GetImageFont() const { return state_.font; }
  const DrawState& State() const { return state_; }

  // ---- Drawing (virtual so the headless engine can record them) ----------------------
  // A rectangle whose top-left corner (also the pivot of rotation) is at x, y.
  virtual void DrawRect(float x, float y, float w, float h);
  virtual void DrawLine(float x1, float y1, float x2, float y2);
  // Frame `frame` of `image`, its handle (the centre) at x, y.
  virtual void DrawImage(int image, float x, float y, int frame);
  // Text in the current image font, its top-left corner at x, y.
  virtual void DrawText(const std::string& text, float x, float y);
  // Unscaled size of `text` in the current image font.
  int TextWidth(const std::string& text) const;
  int TextHeight(const std::string& text) const;

  // Why the last OpenDisplay, LoadImage, LoadAnimImage or LoadFont gave nothing (as SDL's
  // SDL_GetError tells): whether the file was missing, and what was wrong with it.
  const Failure& LastFailure() const { return failure_; }

  // ---- Images -------------------------------------------------------------------------
  // A PNG as one frame; 0 when it cannot be read.
  int LoadImage(const std::string& path, int flags);
  // A PNG cut into `count` cells of cell_w x cell_h from cell `first`, row by row.
  int LoadAnimImage(const std::string& path, int cell_w, int cell_h, int first, int count,
                    int flags);
  // An image made from pixels (one frame).
  int CreateImageFromPixmap(const Pixmap& pixels, int flags);
  // A blank image of `frames` frames that can be grabbed into.
  int CreateImage(int width, int height, int frames, int flags);
  void FreeImage(int image);
  int ImageWidth(int image) const;   // one frame, in pixels
  int ImageHeight(int image) const;
  int ImageFrames(int image) const;
  // Copies the back buffer, from window pixel x, y, into frame 0 of `image`.
  void GrabImage(int image, int x, int y);
  // Replaces frame 0 of `image` with `pixels` (cut or padded to the frame's size).
  void WriteImage(int image, const Pixmap& pixels);
  // Counts the displays closed so far: a handle kept from an earlier count is stale.
  int DisplayGeneration() const { return generation_; }
  // The back buffer (window pixels, top row first).
  virtual Pixmap GrabPixmap(int x, int y, int width, int height) = 0;

  // ---- Fonts --------------------------------------------------------------------------
  // A TrueType font at `size` pixels, glyphs 32 to 255; 0 when it cannot be read.
  int LoadFont(const std::string& path, int size, bool smooth);

  // Bytes of pixels this side holds for its images and fonts (what an engine has uploaded
  // is the engine's, not counted here).
  struct HeldPixels {
    size_t images = 0, fonts = 0;
  };
  HeldPixels HeldPixelBytes() const;
  void FreeFont(int font);

  // Window size in pixels of the open display.
  virtual int DisplayWidth() const = 0;
  virtual int DisplayHeight() const = 0;

 protected:
  // Draws one quad (or queues it: the engine decides when to draw).
  virtual void SubmitQuad(const Quad& quad) = 0;
  // The engine forgets its copy of a texture (the texture is about to go away).
  virtual void ReleaseTexture(Texture& texture) = 0;
  // Called before GrabImage / GrabPixmap read the back buffer, so queued quads land first.
  virtual void FlushQueued() {}

  struct Image;
  struct Font;
  const Image* FindImage(int image) const;
  const Font* FindFont(int font) const;
  // Makes the font's texture pixels from its coverage, for its first draw.
  static void ExpandAtlas(Font& font);
  Color CurrentColor() const;
  // Releases every texture and empties both tables.
  void ReleaseAll();

  DrawState state_;
  float virtual_w_ = 1280, virtual_h_ = 960;
  int generation_ = 0;
  Failure failure_;  // see LastFailure(); engines fill it when a display does not open

 private:
  int AddImage(std::unique_ptr<Image> image);
  // An image of `count` cells cut from decoded pixels; 0, with the reason, when they do not
  // hold that many.
  int AddFrames(const Pixmap& pixels, int cell_w, int cell_h, int first, int count, int flags);
  void EmitTexturedQuad(Texture* tex, float sx, float sy, float sw, float sh, float cx,
                        float cy, float left, float top, float right, float bottom);

  std::vector<std::unique_ptr<Image>> images_;  // handle n at index n - 1
  std::vector<std::unique_ptr<Font>> fonts_;
};

}  // namespace platform
