// vornic-tool render FILE SEED SECONDS OUT.wav: plays a song through the game's own
// sequencer and mixer on the headless back-end's virtual clock, with no audio device, and
// writes what a device would have played as 16-bit stereo PCM at 44.1 kHz. The same
// arguments always give the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/songs.h"
#include "music/sequencer.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "state/settings.h"
#include "tools/vornic-tool/command.h"

namespace {
constexpr const char* kUsage = "render FILE SEED SECONDS OUT.wav  (SEED 0 up, SECONDS 1 to 3600)";
constexpr int kRate = 44100;
constexpr int kMaxSeconds = 3600;

// Appends `value` as `bytes` little-endian bytes.
void Put(std::string& out, uint32_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

// The canonical 44-byte header of 16-bit stereo PCM, then the samples.
std::string Wav(const std::vector<float>& stereo) {
  const uint32_t data_bytes = static_cast<uint32_t>(stereo.size() * 2);
  std::string out = "RIFF";
  Put(out, 36 + data_bytes, 4);
  out += "WAVEfmt ";
  const struct {
    uint32_t value;
    int bytes;
  } format[] = {{16, 4}, {1, 2}, {2, 2}, {kRate, 4}, {kRate * 4, 4}, {4, 2}, {16, 2}};
  for (const auto& field : format) Put(out, field.value, field.bytes);
  out += "data";
  Put(out, data_bytes, 4);
  for (float v : stereo) {
    const auto sample = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    Put(out, static_cast<uint16_t>(sample), 2);
  }
  return out;
}

int RunRender(const std::vector<std::string>& args) {
  int seed = 0, seconds = 0;
  if (args.size() != 4 || !tool::ParseInt(args[1], seed) || !tool::ParseInt(args[2], seconds) || seed < 0 ||
      seconds < 1 || seconds > kMaxSeconds) {
    std::fprintf(stderr, "usage: vornic-tool %s\n", kUsage);
    return 2;
  }
  const std::string& file = args[0];
  platform::headless::Headless h = platform::headless::Install();
  SetDefaultSettings();
  LoadInstruments(tool::FolderOf(file));
  const std::string problem = ReadSongFile(file);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s cannot be played: %s\n", file.c_str(), problem.c_str());
    return 1;
  }
  std::vector<float> pcm;
  pcm.reserve(static_cast<size_t>(seconds) * kRate * 2 + 4096);
  h.audio->RecordOutput(&pcm);
  StartSong(seed, TrackTempo(std::filesystem::path(file).stem().string()));
  // The sequencer ticks every virtual millisecond, so each step starts on time.
  const int64_t end = h.system->now_ms + static_cast<int64_t>(seconds) * 1000;
  while (h.system->now_ms < end) {
    ++h.system->now_ms;
    QRVM_Play();
  }
  h.audio->RecordOutput(nullptr);
  pcm.resize(static_cast<size_t>(seconds) * kRate * 2, 0.0f);
  if (!platform::SaveFileAtomically(args[3], Wav(pcm))) {
    std::fprintf(stderr, "cannot write %s\n", args[3].c_str());
    return 1;
  }
  return 0;
}

const tool::Command kRender("render", kUsage, RunRender);
}  // namespace
