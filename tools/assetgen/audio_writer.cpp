// WAV and OGG Vorbis writers. The OGG stream serial number is fixed so that equal sound gives
// equal files.
#include "audio_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace assetgen {

namespace {

// Writes the low byte first whatever the machine's own byte order, as WAV needs: 44100 (0xAC44)
// becomes 0x44, 0xAC.
void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 255);
  s += static_cast<char>(v >> 8);
}

void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<uint16_t>(v >> 16));
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // A stream that failed to open stays in its error state and takes no output, so this one check
  // covers the open and the write.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

void SaveWav(const Samples& mono, const std::string& path) {
  const uint32_t dataBytes = static_cast<uint32_t>(mono.size() * 2);
  std::string s = "RIFF";
  // The RIFF size leaves out its own first eight bytes: 44 bytes of header less 8 is 36.
  Put32(s, 36 + dataBytes);
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);  // PCM
  Put16(s, 1);  // mono
  Put32(s, kRate);
  // Bytes per second: one channel of two bytes per sample. This and the next two fields must
  // change together if the format does.
  Put32(s, kRate * 2);
  Put16(s, 2);
  Put16(s, 16);
  s += "data";
  Put32(s, dataBytes);
  for (float v : mono) {
    // Without the clamp a value above 1 would not fit 16 bits and would wrap to the opposite sign.
    // Scaling by 32767 maps -1 to -32767, so -32768 is never written.
    long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    Put16(s, static_cast<uint16_t>(static_cast<int16_t>(q)));
  }
  WriteAll(path, s);
}

void SaveOgg(const Samples& left, const Samples& right, float quality, const std::string& path) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, kRate, quality) != 0) {
    // The info struct is set up already, so it is cleared by hand before the throw; the cleanup at
    // the end is not reached.
    vorbis_info_clear(&vi);
    throw std::runtime_error("libvorbisenc refused the settings for " + path);
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 117);

  std::string bytes;
  ogg_page page;
  auto takePage = [&] { bytes.append(reinterpret_cast<char*>(page.header), static_cast<size_t>(page.header_len));
                        bytes.append(reinterpret_cast<char*>(page.body), static_cast<size_t>(page.body_len)); };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  // The three header packets must come first and in this order. The flush after them closes their
  // last page even if it is not full, because Vorbis in Ogg starts the sound on a new page.
  ogg_stream_packetin(&os, &codebooks);
  while (ogg_stream_flush(&os, &page) != 0) takePage();

  const size_t total = std::max(left.size(), right.size()), chunk = 1024;
  for (size_t at = 0;; at += chunk) {
    // With 2500 samples the passes take 1024, 1024 and 452, then 0, which tells the encoder that
    // the sound has ended. Empty input goes straight to that last pass.
    const size_t n = at < total ? std::min(chunk, total - at) : 0;
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);  // end of stream
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        // The longer channel sets the length, and the shorter one is filled up with silence.
        buf[0][i] = at + i < left.size() ? left[at + i] : 0.0f;
        buf[1][i] = at + i < right.size() ? right[at + i] : 0.0f;
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) takePage();
      }
    }
    // The loop is left only here, after the blocks released by the end-of-stream call have been
    // drained; leaving earlier would lose the last of the sound.
    if (n == 0) break;
  }
  while (ogg_stream_flush(&os, &page) != 0) takePage();

  ogg_stream_clear(&os);
  // The block and the encoder state are cleared before the info struct, which they refer to and
  // which libvorbis wants cleared last.
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  WriteAll(path, bytes);
}

}  // namespace assetgen
