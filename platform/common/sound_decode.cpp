// The WAV reader and the choice of decoder by file signature.
#include "platform/common/sound_decode.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/common/ogg_decode.h"
#include "platform/failure.h"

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

// Reads the "fmt " chunk; false, with the reason, when it describes something we do not play.
bool ReadFormat(std::span<const uint8_t> chunk, WavFormat& out, std::string& why) {
  if (chunk.size() < 16) {
    why = "format chunk too short";
    return false;
  }
  out.format = U16(&chunk[0]);
  out.channels = U16(&chunk[2]);
  uint32_t rate = U32(&chunk[4]);
  out.block_align = U16(&chunk[12]);
  out.bits = U16(&chunk[14]);
  // The extensible header carries the real format in the first two bytes of its GUID.
  if (out.format == kFormatExtensible) {
    if (chunk.size() < 26) {
      why = "format chunk too short";
      return false;
    }
    out.format = U16(&chunk[24]);
  }
  if (rate < kMinSoundRate || rate > kMaxSoundRate) {
    why = "unsupported rate of " + std::to_string(rate) + " Hz";
    return false;
  }
  out.rate = static_cast<int>(rate);
  if (out.channels < 1 || out.channels > 2) {
    why = "unsupported " + std::to_string(out.channels) + " channels";
    return false;
  }
  bool pcm = out.format == kFormatPcm &&
             (out.bits == 8 || out.bits == 16 || out.bits == 24 || out.bits == 32);
  bool flt = out.format == kFormatFloat && out.bits == 32;
  if (!pcm && !flt) {
    why = "unsupported samples (format " + std::to_string(out.format) + ", " +
          std::to_string(out.bits) + " bits)";
    return false;
  }
  if (out.block_align != out.channels * out.bits / 8) {
    why = "frame size does not match the format";
    return false;
  }
  return true;
}

// The chunk's name for a message: only the ones we know, never raw bytes from the file.
const char* ChunkName(std::span<const uint8_t> bytes, size_t at) {
  return HasTag(bytes, at, "fmt ") ? "format chunk" : HasTag(bytes, at, "data") ? "data chunk"
                                                                                : "a chunk";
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

// The WAV reader behind DecodeWav; an empty sound and the reason when it cannot play it.
DecodedSound ReadWav(std::span<const uint8_t> bytes, std::string& why) {
  if (!HasTag(bytes, 0, "RIFF") || !HasTag(bytes, 8, "WAVE")) {
    why = "not a RIFF WAVE file";
    return {};
  }
  WavFormat format;
  bool have_format = false;
  // The RIFF size is often wrong in the wild, so the chunks are walked over the real bytes.
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    size_t size = U32(&bytes[at + 4]);
    size_t body = at + 8;
    if (size > bytes.size() - body) {
      why = std::string(ChunkName(bytes, at)) + " cut short";
      return {};
    }
    std::span<const uint8_t> chunk = bytes.subspan(body, size);
    if (HasTag(bytes, at, "fmt ")) {
      if (!ReadFormat(chunk, format, why)) return {};
      have_format = true;
    } else if (HasTag(bytes, at, "data")) {
      if (!have_format) {
        why = "data chunk before the format chunk";
        return {};
      }
      size_t frames = size / format.block_align;
      if (frames == 0) {
        why = "no samples";
        return {};
      }
      if (frames > kMaxSoundFrames) {
        why = "longer than " + std::to_string(kMaxSoundFrames) + " frames";
        return {};
      }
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
  why = have_format ? "no data chunk" : "no format chunk";
  return {};
}

// Runs a reader, turning an allocation failure into an empty sound, and gives the reason
// only for an empty one.
DecodedSound Guarded(DecodedSound (*read)(std::span<const uint8_t>, std::string&),
                     std::span<const uint8_t> bytes, std::string* why) {
  std::string reason;
  DecodedSound sound;
  try {
    sound = read(bytes, reason);
  } catch (const std::bad_alloc&) {
    sound = {};
    reason = "out of memory";
  }
  if (why) *why = sound.empty() ? reason : std::string();
  return sound;
}

}  // namespace

DecodedSound DecodeWav(std::span<const uint8_t> bytes, std::string* why) {
  return Guarded(ReadWav, bytes, why);
}

DecodedSound DecodeOgg(std::span<const uint8_t> bytes, std::string* why) {
  return Guarded(ReadOgg, bytes, why);
}

DecodedSound DecodeSound(std::span<const uint8_t> bytes, std::string* why) {
  if (HasTag(bytes, 0, "RIFF")) return DecodeWav(bytes, why);
  if (HasTag(bytes, 0, "OggS")) return DecodeOgg(bytes, why);
  if (why) *why = bytes.empty() ? "empty file" : "neither a WAV nor an Ogg file";
  return {};
}

DecodedSound LoadSoundFile(const std::string& path, Failure* failure) {
  if (failure) *failure = {};
  auto bytes = ReadForDecoding(path, failure);
  if (!bytes) return {};
  return DecodeSound(*bytes, failure ? &failure->reason : nullptr);
}

}  // namespace platform
