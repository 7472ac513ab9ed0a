// Fuzz targets for the asset decoders: PNG, WAV, Ogg Vorbis and TrueType fonts.
#include <span>
#include <vector>

#include "fuzz/targets/targets.h"
#include "platform/common/font.h"
#include "platform/common/sound_decode.h"
#include "platform/image.h"

namespace fuzz {

int FuzzPng(const uint8_t* data, size_t size) {
  platform::Pixmap pixels = platform::DecodePng(data, size);
  if (!pixels.Empty() &&
      pixels.rgba.size() != static_cast<size_t>(pixels.width) * pixels.height * 4)
    Fail("png: pixel buffer does not match the image size");
  return 0;
}

namespace {
void CheckSound(const platform::DecodedSound& sound, const char* what) {
  if (sound.empty()) return;
  if (sound.channels < 1 || sound.channels > 2 || sound.rate < platform::kMinSoundRate ||
      sound.rate > platform::kMaxSoundRate || sound.frames() > platform::kMaxSoundFrames ||
      sound.samples.size() % static_cast<size_t>(sound.channels) != 0)
    Fail(what);
}
}  // namespace

int FuzzWav(const uint8_t* data, size_t size) {
  CheckSound(platform::DecodeWav(std::span<const uint8_t>(data, size)),
             "wav: decoded sound outside the limits");
  return 0;
}

int FuzzOgg(const uint8_t* data, size_t size) {
  CheckSound(platform::DecodeOgg(std::span<const uint8_t>(data, size)),
             "ogg: decoded sound outside the limits");
  return 0;
}

// The last byte chooses the smoothing (bit 0) and the size (8 to 135 pixels, about the range
// the game asks for); the whole input is the font, so a shipped font is a seed as it is.
int FuzzFont(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[size - 1];
  std::vector<uint8_t> ttf(data, data + size);
  auto font = platform::RasteriseFont(ttf, 8 + (options >> 1), (options & 1) != 0);
  if (font) {
    for (const platform::Glyph& g : font->glyphs) {
      if (g.w < 0 || g.h < 0) Fail("font: glyph of negative size");
      if (g.w > 0 && g.h > 0 &&
          (g.x < 0 || g.y < 0 || g.x + g.w > font->atlas.width || g.y + g.h > font->atlas.height))
        Fail("font: glyph outside the atlas");
    }
  }
  return 0;
}

}  // namespace fuzz
