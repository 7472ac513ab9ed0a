// What every graphics engine shares: the retained drawing state and the turning of
// rectangles, lines, images and text into quads for the engine to draw.
#include "platform/graphics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "platform/files.h"
#include "platform/graphics_tables.h"

namespace platform {

uint64_t NextTextureVersion() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

Graphics::Graphics() = default;
// Engines release their textures in their own destructors (the base cannot reach the
// engine any more once it runs); here only the tables' memory goes.
Graphics::~Graphics() = default;

bool Graphics::GraphicsModeExists(int width, int height, int depth, int hertz) {
  for (const DisplayMode& m : GraphicsModes()) {
    if (m.width == width && m.height == height && m.depth == depth &&
        (hertz == 0 || m.hertz == hertz)) {
      return true;
    }
  }
  return false;
}

// Handles start again at 1 once the tables are empty, so an old number could name a different
// image after the next display opens. Raising the count lets a caller that stored
// DisplayGeneration() with its handles tell that they are stale.
void Graphics::EndGraphics() {
  ReleaseAll();
  ++generation_;
}

// Both sizes must be positive or neither is taken, so the earlier resolution stays in force as a
// pair.
void Graphics::SetVirtualResolution(float width, float height) {
  if (width > 0 && height > 0) {
    virtual_w_ = width;
    virtual_h_ = height;
  }
}

// ---- Retained state -------------------------------------------------------------------

void Graphics::SetColor(int r, int g, int b) {
  // Values outside the byte range stick at its nearer end: 300 becomes 255 and -5 becomes 0.
  // CurrentColor relies on this when it narrows the components to uint8_t.
  state_.r = std::clamp(r, 0, 255);
  state_.g = std::clamp(g, 0, 255);
  state_.b = std::clamp(b, 0, 255);
}

void Graphics::GetColor(int& r, int& g, int& b) const {
  r = state_.r;
  g = state_.g;
  b = state_.b;
}

void Graphics::SetAlpha(float alpha) { state_.alpha = std::clamp(alpha, 0.0f, 1.0f); }

// Factors are stored unclamped. They multiply the pivot-relative corners in EmitTexturedQuad, so a
// negative one mirrors the quad about its pivot.
void Graphics::SetScale(float sx, float sy) {
  state_.scale_x = sx;
  state_.scale_y = sy;
}

void Graphics::GetScale(float& sx, float& sy) const {
  sx = state_.scale_x;
  sy = state_.scale_y;
}

// Alpha is rounded rather than cut off: 0.5 gives 127.5, which becomes 128. SetAlpha's clamp to
// 0..1 keeps the result within a byte.
Color Graphics::CurrentColor() const {
  return Color{static_cast<uint8_t>(state_.r), static_cast<uint8_t>(state_.g),
               static_cast<uint8_t>(state_.b),
               static_cast<uint8_t>(std::lround(state_.alpha * 255.0f))};
}

// ---- Quads ----------------------------------------------------------------------------

// The local rectangle (left, top)-(right, bottom), relative to the pivot (cx, cy), is
// scaled, then turned clockwise by the current rotation about the pivot. Texels (sx, sy,
// sw, sh) of `tex` cover it; a null texture draws flat colour.
void Graphics::EmitTexturedQuad(Texture* tex, float sx, float sy, float sw, float sh, float cx,
                                float cy, float left, float top, float right, float bottom) {
  const float turn = state_.rotation * std::numbers::pi_v<float> / 180.0f;
  // With no rotation the factors are exactly 1 and 0, which skips the trigonometry and adds no
  // rounding error to the corners.
  const float c = state_.rotation == 0 ? 1.0f : std::cos(turn);
  const float s = state_.rotation == 0 ? 0.0f : std::sin(turn);
  // All four arrays run clockwise from the top-left, so index i names the same corner in each and
  // every texel corner stays attached to its screen corner.
  const float xs[4] = {left, right, right, left};
  const float ys[4] = {top, top, bottom, bottom};
  const float us[4] = {sx, sx + sw, sx + sw, sx};
  const float vs[4] = {sy, sy, sy + sh, sy + sh};
  Quad q;
  for (int i = 0; i < 4; ++i) {
    float lx = xs[i] * state_.scale_x;
    float ly = ys[i] * state_.scale_y;
    // Since y grows downwards, this form turns clockwise for positive angles: at 90 degrees c is 0
    // and s is 1, so the local point (10, 0) lands ten units below the pivot.
    q.v[i] = Vertex{cx + lx * c - ly * s, cy + lx * s + ly * c, us[i], vs[i]};
  }
  // Colour and blend are copied into the quad, so an engine may queue it while later state changes
  // affect only later quads. The texture is passed as a pointer and must outlive the queued quad.
  q.color = CurrentColor();
  q.blend = state_.blend;
  q.texture = tex;
  SubmitQuad(q);
}

void Graphics::DrawRect(float x, float y, float w, float h) {
  EmitTexturedQuad(nullptr, 0, 0, 0, 0, x, y, 0, 0, w, h);
}

// A line one pixel thick (at least one virtual unit), turned and scaled about its start.
void Graphics::DrawLine(float x1, float y1, float x2, float y2) {
  float dx = x2 - x1, dy = y2 - y1;
  float length = std::hypot(dx, dy);
  float thickness = 1.0f;
  // The ratio is the width of one window pixel in virtual units: 1280 units on a 640-pixel window
  // give 2, while on 1920 pixels 0.67 is raised to 1. The test avoids dividing by zero when there
  // is no display width.
  if (DisplayWidth() > 0) thickness = std::max(1.0f, virtual_w_ / DisplayWidth());
  // Lay the line out along the local x axis, then let the rotation carry it.
  float saved = state_.rotation;
  // The line's own angle is added to the current rotation, so that rotation still swings the whole
  // line about its start. From (0, 0) to (0, 10) the angle is 90 degrees, and the local end (10,
  // 0) lands on (0, 10). Scaling comes before the turn, so scale_x stretches the length and
  // scale_y the thickness.
  state_.rotation += std::atan2(dy, dx) * 180.0f / std::numbers::pi_v<float>;
  EmitTexturedQuad(nullptr, 0, 0, 0, 0, x1, y1, 0, -thickness / 2, length, thickness / 2);
  // The rotation is retained state; without putting it back, everything drawn afterwards would be
  // turned by this line's angle.
  state_.rotation = saved;
}

void Graphics::DrawImage(int image, float x, float y, int frame) {
  Image* img = image >= 1 && image <= static_cast<int>(images_.size()) ? images_[image - 1].get()
                                                                        : nullptr;
  // A handle out of range, a freed image or a frame the image does not have draws nothing.
  if (!img || frame < 0 || frame >= img->frames) return;
  // Halving in floating point keeps odd sizes centred: a width of 5 runs from -2.5 to 2.5.
  float hw = img->width / 2.0f, hh = img->height / 2.0f;
  EmitTexturedQuad(&img->texture, static_cast<float>(img->FrameX(frame)),
                   static_cast<float>(img->FrameY(frame)), static_cast<float>(img->width),
                   static_cast<float>(img->height), x, y, -hw, -hh, hw, hh);
}

void Graphics::DrawText(const std::string& text, float x, float y) {
  Font* font = state_.font >= 1 && state_.font <= static_cast<int>(fonts_.size())
                   ? fonts_[state_.font - 1].get()
                   : nullptr;
  if (!font) return;
  if (font->texture.pixels.Empty()) ExpandAtlas(*font);
  int pen = 0;
  for (unsigned char code : text) {
    const Glyph& g = font->glyphs[code];
    if (g.w > 0) {
      float left = static_cast<float>(pen + g.left), top = static_cast<float>(g.top);
      EmitTexturedQuad(&font->texture, static_cast<float>(g.x), static_cast<float>(g.y),
                       static_cast<float>(g.w), static_cast<float>(g.h), x, y, left, top,
                       left + g.w, top + g.h);
    }
    pen += g.advance;
  }
}

// Adds the same advances DrawText steps its pen by, so the result is where the pen would end, not
// the extent of the inked pixels.
int Graphics::TextWidth(const std::string& text) const {
  const Font* font = FindFont(state_.font);
  if (!font) return 0;
  int width = 0;
  for (unsigned char code : text) width += font->glyphs[code].advance;
  return width;
}

int Graphics::TextHeight(const std::string&) const {
  const Font* font = FindFont(state_.font);
  return font ? font->line_height : 0;
}

// ---- Tables ---------------------------------------------------------------------------

const Graphics::Image* Graphics::FindImage(int image) const {
  if (image < 1 || image > static_cast<int>(images_.size())) return nullptr;
  return images_[image - 1].get();
}

const Graphics::Font* Graphics::FindFont(int font) const {
  if (font < 1 || font > static_cast<int>(fonts_.size())) return nullptr;
  return fonts_[font - 1].get();
}

// The size after the push is the new handle. Freed slots are not reused, so a freed handle stays
// empty until ReleaseAll clears the tables.
int Graphics::AddImage(std::unique_ptr<Image> image) {
  images_.push_back(std::move(image));
  return static_cast<int>(images_.size());
}

void Graphics::FreeImage(int image) {
  if (!FindImage(image)) return;
  // The engine must let go of its copy while the record still exists. The slot is then emptied
  // rather than erased, because erasing would shift the handles of all later images.
  ReleaseTexture(images_[image - 1]->texture);
  images_[image - 1].reset();
}

void Graphics::FreeFont(int font) {
  if (!FindFont(font)) return;
  ReleaseTexture(fonts_[font - 1]->texture);
  fonts_[font - 1].reset();
}

// Slots emptied by FreeImage or FreeFont are null and are skipped. Textures are released before
// clear() destroys the records holding them.
void Graphics::ReleaseAll() {
  for (auto& img : images_) {
    if (img) ReleaseTexture(img->texture);
  }
  for (auto& font : fonts_) {
    if (font) ReleaseTexture(font->texture);
  }
  images_.clear();
  fonts_.clear();
}

Graphics::HeldPixels Graphics::HeldPixelBytes() const {
  HeldPixels held;
  for (const auto& img : images_) {
    if (img) held.images += img->texture.pixels.rgba.capacity();
  }
  for (const auto& font : fonts_) {
    if (font) held.fonts += font->texture.pixels.rgba.capacity() + font->coverage.rgba.capacity();
  }
  return held;
}

int Graphics::ImageWidth(int image) const {
  const Image* img = FindImage(image);
  return img ? img->width : 0;
}

int Graphics::ImageHeight(int image) const {
  const Image* img = FindImage(image);
  return img ? img->height : 0;
}

int Graphics::ImageFrames(int image) const {
  const Image* img = FindImage(image);
  return img ? img->frames : 0;
}

int Graphics::LoadImage(const std::string& path, int flags) {
  const Pixmap pixels = LoadPng(path, &failure_);
  return pixels.Empty() ? 0 : AddFrames(pixels, pixels.width, pixels.height, 0, 1, flags);
}

int Graphics::LoadAnimImage(const std::string& path, int cell_w, int cell_h, int first,
                            int count, int flags) {
  const Pixmap pixels = LoadPng(path, &failure_);
  return pixels.Empty() ? 0 : AddFrames(pixels, cell_w, cell_h, first, count, flags);
}

int Graphics::AddFrames(const Pixmap& pixels, int cell_w, int cell_h, int first, int count,
                        int flags) {
  auto img = Image::CutFrames(pixels, cell_w, cell_h, first, count, flags);
  if (!img) {
    failure_.reason = std::to_string(pixels.width) + " x " + std::to_string(pixels.height) +
                      " pixels do not hold " + std::to_string(count) + " frames of " +
                      std::to_string(cell_w) + " x " + std::to_string(cell_h);
    return 0;
  }
  return AddImage(std::move(img));
}

int Graphics::CreateImageFromPixmap(const Pixmap& pixels, int flags) {
  auto img = Image::CutFrames(pixels, pixels.width, pixels.height, 0, 1, flags);
  return img ? AddImage(std::move(img)) : 0;
}

int Graphics::CreateImage(int width, int height, int frames, int flags) {
  auto img = Image::Blank(width, height, frames, flags);
  return img ? AddImage(std::move(img)) : 0;
}

void Graphics::GrabImage(int image, int x, int y) {
  if (!FindImage(image)) return;
  Image& img = *images_[image - 1];
  FlushQueued();
  Pixmap grabbed = GrabPixmap(x, y, img.width, img.height);
  // Whether black is keyed out is decided afresh from the grabbed pixels, not from what the image
  // held before.
  img.PutFrame(0, grabbed, 0, 0, img.KeysBlack(grabbed));
}

void Graphics::WriteImage(int image, const Pixmap& pixels) {
  if (!FindImage(image)) return;
  Image& img = *images_[image - 1];
  FlushQueued();  // what the frame drew with the old pixels keeps them
  img.PutFrame(0, pixels, 0, 0, img.KeysBlack(pixels));
}

void Graphics::ExpandAtlas(Font& font) {
  Pixmap& px = font.texture.pixels;
  px.width = font.coverage.width;
  px.height = font.coverage.height;
  px.rgba.assign(font.coverage.rgba.size() * 4, 255);
  for (size_t i = 0; i < font.coverage.rgba.size(); ++i) px.rgba[i * 4 + 3] = font.coverage.rgba[i];
  font.texture.Changed();
  // The texture holds it all now; an engine that frees the pixels after upload never
  // uploads this font again before it is freed.
  font.coverage = {};
}

int Graphics::LoadFont(const std::string& path, int size, bool smooth) {
  failure_ = {};
  auto bytes = ReadForDecoding(path, &failure_);
  if (!bytes) return 0;
  auto raster = RasteriseFont(*bytes, size, smooth, &failure_.reason);
  if (!raster) return 0;
  auto font = std::make_unique<Font>();
  const Pixmap& atlas = raster->atlas;
  font->coverage.width = atlas.width;
  font->coverage.height = atlas.height;
  font->coverage.rgba.resize(atlas.rgba.size() / 4);
  for (size_t i = 0; i < font->coverage.rgba.size(); ++i) {
    font->coverage.rgba[i] = atlas.rgba[i * 4 + 3];
  }
  font->texture.filtered = smooth;
  font->texture.upload_only = true;
  font->glyphs = raster->glyphs;
  font->line_height = raster->line_height;
  fonts_.push_back(std::move(font));
  return static_cast<int>(fonts_.size());
}

}  // namespace platform
