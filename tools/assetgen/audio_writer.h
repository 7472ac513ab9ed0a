// Sound file output: 16-bit PCM WAV and OGG Vorbis, both byte-reproducible for equal input.
#pragma once

#include <string>

#include "synth.h"

namespace assetgen {

// Mono, kRate samples per second, 16-bit little-endian PCM.
void SaveWav(const Samples& mono, const std::string& path);

// Stereo OGG Vorbis at kRate through libvorbisenc (variable bit rate, `quality` -0.1 .. 1).
void SaveOgg(const Samples& left, const Samples& right, float quality, const std::string& path);

}  // namespace assetgen
