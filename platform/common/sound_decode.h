// Decoding of sound files (RIFF WAV and OGG Vorbis) into float samples at the file's own
// rate and channel count, ready for the mixer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct Failure;

struct DecodedSound {
  std::vector<float> samples;  // interleaved, -1 to 1
  int channels = 0;            // 1 or 2
  int rate = 0;                // frames per second

  size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
  bool empty() const { return samples.empty(); }
};

// Limits that keep a hostile file from asking for absurd memory or rates.
inline constexpr int kMinSoundRate = 1000;
inline constexpr int kMaxSoundRate = 384000;
inline constexpr size_t kMaxSoundFrames = size_t{1} << 25;  // about 12 minutes at 44.1 kHz

// Each decoder gives an empty result for what it cannot play, and then `why` (when given)
// says why.

// RIFF WAV: PCM of 8, 16, 24 or 32 bits and 32-bit float, mono or stereo, any rate in the
// limits above. A damaged, truncated or unsupported file gives an empty result.
DecodedSound DecodeWav(std::span<const uint8_t> bytes, std::string* why = nullptr);

// OGG Vorbis, mono or stereo. Any decoding error, even a recoverable one, gives an empty
// result: a damaged sound is better left out than played with gaps.
DecodedSound DecodeOgg(std::span<const uint8_t> bytes, std::string* why = nullptr);

// Chooses the decoder by the file's signature, not its name; empty for anything else.
DecodedSound DecodeSound(std::span<const uint8_t> bytes, std::string* why = nullptr);

// Reads and decodes a file; empty when it is missing, unreadable or not a sound we decode,
// and then `failure` (when given) says which and why.
DecodedSound LoadSoundFile(const std::string& path, Failure* failure = nullptr);

}  // namespace platform
