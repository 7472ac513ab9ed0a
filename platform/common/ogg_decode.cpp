// OGG Vorbis decoding from memory through libvorbisfile.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/common/ogg_decode.h"

namespace platform {
namespace {

// A read position over the file's bytes, for libvorbisfile's read callback.
struct MemoryReader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

size_t Read(void* out, size_t size, size_t count, void* source) {
  auto* r = static_cast<MemoryReader*>(source);
  if (size == 0) return 0;
  size_t items = std::min(count, (r->bytes.size() - r->at) / size);
  std::memcpy(out, r->bytes.data() + r->at, items * size);
  r->at += items * size;
  return items;
}

// Closes the decoder on every way out.
struct VorbisFile {
  OggVorbis_File file{};
  bool open = false;
  ~VorbisFile() {
    if (open) ov_clear(&file);
  }
};

// libvorbisfile plays a file cut short between pages without complaint, so we walk the
// pages ourselves: they must run back to back to the last byte, the last one marking the
// end of its stream. Returns what is wrong, or nullptr.
const char* PagesFault(std::span<const uint8_t> bytes) {
  constexpr size_t kHeader = 27;
  constexpr uint8_t kEndOfStream = 0x04;
  size_t at = 0;
  bool ended = false;
  while (at < bytes.size()) {
    if (bytes.size() - at < kHeader) return "cut short";
    if (std::memcmp(&bytes[at], "OggS", 4) != 0) return "damaged page";
    const size_t segments = bytes[at + 26];
    if (bytes.size() - at - kHeader < segments) return "cut short";
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += bytes[at + kHeader + i];
    ended = (bytes[at + 5] & kEndOfStream) != 0;
    at += kHeader + segments + body;  // may step past the end, which ends the walk
  }
  if (at != bytes.size()) return "cut short";
  return ended ? nullptr : "stream has no end";
}

// libvorbisfile's error codes in words.
std::string VorbisReason(long code) {
  const char* text = nullptr;
  switch (code) {
    case OV_EREAD: text = "read error"; break;
    case OV_EFAULT: text = "internal error"; break;
    case OV_EIMPL: text = "unsupported feature"; break;
    case OV_EINVAL: text = "invalid stream"; break;
    case OV_ENOTVORBIS: text = "not Vorbis data"; break;
    case OV_EBADHEADER: text = "bad Vorbis header"; break;
    case OV_EVERSION: text = "unsupported Vorbis version"; break;
    case OV_EBADLINK: text = "broken link between streams"; break;
    case OV_HOLE: text = "gap in the data"; break;
    default: return "libvorbisfile: error " + std::to_string(code);
  }
  return std::string("libvorbisfile: ") + text;
}

}  // namespace

DecodedSound ReadOgg(std::span<const uint8_t> bytes, std::string& why) {
  if (const char* fault = PagesFault(bytes)) {
    why = fault;
    return {};
  }
  MemoryReader reader{bytes, 0};
  // Read as a stream, without seek or tell: the seekable open walks the links of a chained
  // stream first, and libvorbisfile leaks memory when that walk meets a damaged link (found
  // by fuzzing). The pages were checked above, and decoding reads them in order anyway.
  ov_callbacks callbacks{Read, nullptr, nullptr, nullptr};
  VorbisFile vf;
  if (int error = ov_open_callbacks(&reader, &vf.file, nullptr, 0, callbacks)) {
    why = VorbisReason(error);
    return {};
  }
  vf.open = true;
  vorbis_info* info = ov_info(&vf.file, -1);
  if (!info || info->channels < 1 || info->channels > 2 || info->rate < kMinSoundRate ||
      info->rate > kMaxSoundRate) {
    why = info ? "unsupported " + std::to_string(info->channels) + " channels at " +
                     std::to_string(info->rate) + " Hz"
               : "no stream information";
    return {};
  }
  DecodedSound sound;
  sound.channels = info->channels;
  sound.rate = static_cast<int>(info->rate);
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    long got = ov_read_float(&vf.file, &pcm, 4096, &section);
    if (got == 0) break;
    if (got < 0) {
      why = VorbisReason(got);
      return {};
    }
    // A chained stream may switch format midway; we do not mix formats in one sound.
    vorbis_info* now = ov_info(&vf.file, section);
    if (!now || now->channels != sound.channels || now->rate != sound.rate) {
      why = "format changes within the file";
      return {};
    }
    if (sound.frames() + static_cast<size_t>(got) > kMaxSoundFrames) {
      why = "longer than " + std::to_string(kMaxSoundFrames) + " frames";
      return {};
    }
    for (long i = 0; i < got; ++i) {
      for (int c = 0; c < sound.channels; ++c) {
        float v = pcm[c][i];
        sound.samples.push_back(std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f);
      }
    }
  }
  if (sound.empty()) {
    why = "no samples";
    return {};
  }
  return sound;
}

}  // namespace platform
