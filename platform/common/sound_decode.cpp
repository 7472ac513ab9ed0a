// The WAV reader and the choice of decoder by file signature.
#include "platform/common/sound_decode.h"

#include <cmath>
#include <cstring>

#include "platform/files.h"

namespace platform {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
bool HasTag(std::span<const uint8_t> bytes, size_t at, const char* tag) {
  return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

struct WavFormat {
  uint16_t format = 0;
  int channels = 0;
  int rate = 0;
  int block_align = 0;
  int bits = 0;
};

// Reads the "fmt " chunk; false when it describes something we do not play.
bool ReadFormat(std::span<const uint8_t> chunk, WavFormat& out) {
  if (chunk.size() < 16) return false;
  out.format = U16(&chunk[0]);
  out.channels = U16(&chunk[2]);
  uint32_t rate = U32(&chunk[4]);
  out.block_align = U16(&chunk[12]);
  out.bits = U16(&chunk[14]);
  // The extensible header carries the real format in the first two bytes of its GUID.
  if (out.format == kFormatExtensible) {
    if (chunk.size() < 26) return false;
    out.format = U16(&chunk[24]);
  }
  if (rate < kMinSoundRate || rate > kMaxSoundRate) return false;
  out.rate = static_cast<int>(rate);
  if (out.channels < 1 || out.channels > 2) return false;
  bool pcm = out.format == kFormatPcm &&
             (out.bits == 8 || out.bits == 16 || out.bits == 24 || out.bits == 32);
  bool flt = out.format == kFormatFloat && out.bits == 32;
  return (pcm || flt) && out.block_align == out.channels * out.bits / 8;
}

float Sample(const uint8_t* p, const WavFormat& f) {
  switch (f.bits) {
    case 8:
      return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
      return static_cast<int16_t>(U16(p)) / 32768.0f;
    case 24: {
      // Placed in the top three bytes of a 32-bit word so the sign comes along.
      uint32_t raw = static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                     static_cast<uint32_t>(p[2]) << 24;
      return static_cast<float>(static_cast<int32_t>(raw) / 2147483648.0);
    }
    default: {
      uint32_t raw = U32(p);
      if (f.format == kFormatPcm) return static_cast<float>(static_cast<int32_t>(raw) / 2147483648.0);
      float v = 0;
      std::memcpy(&v, &raw, sizeof v);
      // Float files may hold anything; keep the mixer's arithmetic finite.
      return std::isfinite(v) ? std::fmax(-1.0f, std::fmin(1.0f, v)) : 0.0f;
    }
  }
}

}  // namespace

DecodedSound DecodeWav(std::span<const uint8_t> bytes) {
  if (!HasTag(bytes, 0, "RIFF") || !HasTag(bytes, 8, "WAVE")) return {};
  WavFormat format;
  bool have_format = false;
  // The RIFF size is often wrong in the wild, so the chunks are walked over the real bytes.
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    size_t size = U32(&bytes[at + 4]);
    size_t body = at + 8;
    if (size > bytes.size() - body) return {};  // truncated
    std::span<const uint8_t> chunk = bytes.subspan(body, size);
    if (HasTag(bytes, at, "fmt ")) {
      if (!ReadFormat(chunk, format)) return {};
      have_format = true;
    } else if (HasTag(bytes, at, "data")) {
      if (!have_format) return {};
      size_t frames = size / format.block_align;
      if (frames == 0 || frames > kMaxSoundFrames) return {};
      DecodedSound sound;
      sound.channels = format.channels;
      sound.rate = format.rate;
      sound.samples.resize(frames * format.channels);
      const int width = format.bits / 8;
      const uint8_t* p = chunk.data();
      for (float& s : sound.samples) {
        s = Sample(p, format);
        p += width;
      }
      return sound;
    }
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  return {};
}

DecodedSound DecodeSound(std::span<const uint8_t> bytes) {
  if (HasTag(bytes, 0, "RIFF")) return DecodeWav(bytes);
  if (HasTag(bytes, 0, "OggS")) return DecodeOgg(bytes);
  return {};
}

DecodedSound LoadSoundFile(const std::string& path) {
  auto bytes = ReadBytes(path);
  if (!bytes) return {};
  return DecodeSound(*bytes);
}

}  // namespace platform
