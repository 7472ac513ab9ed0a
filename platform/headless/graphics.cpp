// Headless drawing: nothing is rasterised; every call is recorded with its state, and images
// and fonts are still decoded so sizes and text widths are the real ones.
#include <algorithm>

#include "platform/headless/headless.h"

namespace platform::headless {

bool HeadlessGraphics::OpenDisplay(int width, int height, int depth, int) {
  // Cleared first so that an old reason doesn't outlive a later success. A refusal returns before
  // the size, depth and `opens` are touched.
  failure_ = {};
  if (!refuse_display.empty()) {
    failure_.reason = refuse_display;
    return false;
  }
  open_ = true;
  width_ = width;
  height_ = height;
  last_depth = depth;
  ++opens;
  return true;
}

void HeadlessGraphics::EndGraphics() {
  Graphics::EndGraphics();
  open_ = false;
}

void HeadlessGraphics::Flip(int) {
  // The finished frame becomes last_frame_, and the older one, now in current_, is emptied to
  // collect the next.
  last_frame_.swap(current_);
  current_.clear();
  // Counted before the poll, because the input reads this counter as its frame number: an event
  // scripted for frame 1 takes effect within the first flip. on_flip comes last and so sees the
  // new input.
  ++flips;
  input_->PollSystem();
  if (on_flip) on_flip(flips);
}

// There are no pixels to read back, so the result is opaque black of the requested size. For 2 x 1
// that is 8 bytes, with 255 at 3 and 7. A negative size counts as 0 and gives an empty buffer.
Pixmap HeadlessGraphics::GrabPixmap(int, int, int width, int height) {
  Pixmap p;
  p.width = std::max(width, 0);
  p.height = std::max(height, 0);
  p.rgba.assign(static_cast<size_t>(p.width) * p.height * 4, 0);
  for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
  return p;
}

void HeadlessGraphics::Record(DrawCall call) {
  // The state is stored with the call, so later changes to it don't alter what was recorded.
  call.state = State();
  current_.push_back(std::move(call));
}

void HeadlessGraphics::DrawRect(float x, float y, float w, float h) {
  Record({DrawCall::kRect, x, y, w, h, 0, 0, {}, {}});
}

void HeadlessGraphics::DrawLine(float x1, float y1, float x2, float y2) {
  Record({DrawCall::kLine, x1, y1, x2, y2, 0, 0, {}, {}});
}

void HeadlessGraphics::DrawImage(int image, float x, float y, int frame) {
  // An unknown image leaves no record at all.
  if (!FindImage(image)) return;
  Record({DrawCall::kImage,
          x,
          y,
          static_cast<float>(ImageWidth(image)),
          static_cast<float>(ImageHeight(image)),
          image,
          frame,
          {},
          {}});
}

void HeadlessGraphics::DrawText(const std::string& text, float x, float y) {
  Record({DrawCall::kText,
          x,
          y,
          static_cast<float>(TextWidth(text)),
          static_cast<float>(TextHeight(text)),
          0,
          0,
          text,
          {}});
}

std::vector<std::string> HeadlessGraphics::LastFrameTexts() const {
  std::vector<std::string> texts;
  for (const auto& call : last_frame_)
    if (call.kind == DrawCall::kText) texts.push_back(call.text);
  return texts;
}

bool HeadlessGraphics::LastFrameHasText(const std::string& text) const {
  auto texts = LastFrameTexts();
  // Compares whole texts: part of a longer drawn text is not found.
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace platform::headless
