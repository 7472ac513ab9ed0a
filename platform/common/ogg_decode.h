// The Ogg Vorbis reader behind DecodeOgg (sound_decode.h), kept apart so that only this
// file sees libvorbisfile.
#pragma once
#include <span>
#include <string>

#include "platform/common/sound_decode.h"

namespace platform {

// An empty sound and the reason when the file cannot be played; may throw std::bad_alloc.
DecodedSound ReadOgg(std::span<const uint8_t> bytes, std::string& why);

}  // namespace platform
