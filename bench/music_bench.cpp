// What the music costs. First, building a pattern (QRVM_NextPattern) 10,000 patterns into a
// song (about 22 hours of play at 8 seconds a pattern), against its cost at the start and
// against what drawing the discarded random values one by one would cost there. Second, the
// mixer's share of a core while a song plays through the sequencer with 200 effect channels
// kept busy, all on the headless back-end's clock with the output recorded (mixed, not
// skipped).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "main/reset.h"
#include "music/music_state.h"
#include "music/patterns.h"
#include "music/sequencer.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "state/app.h"
#include "state/random.h"
#include "state/settings.h"

namespace {

const std::string kMusic = std::string(VORNIC_GAME_DIR) + "/Files/" + GameFolder() + "music/";
constexpr int kEffects = 200;
constexpr int kMixSeconds = 30;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Mean microseconds of one QRVM_NextPattern over `count` calls from the current position.
double PatternMicros(int count) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) QRVM_NextPattern();
  return Seconds(std::chrono::steady_clock::now() - t0) / count * 1e6;
}

void PatternCost(const std::string& track) {
  if (!ReadSongFile(kMusic + track + ".ini").empty()) {
    std::printf("%s: cannot be played\n", track.c_str());
    return;
  }
  StartSong(1234, 250);
  const double start = PatternMicros(1000);
  while (Music.QRVM_SongAt < 10000) QRVM_NextPattern();
  const double later = PatternMicros(1000);
  // The discards of the five pickers at song position 10,000, drawn one at a time.
  const auto t0 = std::chrono::steady_clock::now();
  int64_t sink = 0;
  for (int skip : {3, 7, 13, 19, 29})
    for (int64_t k = 0; k < 10000LL * 4 + skip; ++k) sink += Rand(0, 1000);
  const double drawn = Seconds(std::chrono::steady_clock::now() - t0) * 1e6;
  std::printf("%-7s QRVM_NextPattern: %.2f us at the start, %.2f us after 10,000 patterns "
              "(drawing the discarded values one by one there: %.0f us per new progression)%s\n",
              track.c_str(), start, later, drawn, sink == 42 ? " " : "");
}

void MixerShare(platform::headless::Headless& h) {
  auto& snd = platform::Snd();
  SetDefaultSettings();
  SetOption(kOptMasterVolume, 100);
  SetOption(kOptMusicVolume, 100);
  LoadInstruments(kMusic);
  if (!ReadSongFile(kMusic + "quarry.ini").empty()) return;
  std::vector<int> effects;
  for (const char* name : {"003.wav", "098.wav", "099.wav"})
    effects.push_back(snd.LoadSound(std::string(VORNIC_GAME_DIR) + "/Files/" + GameFolder() + name));
  std::vector<int> channels(kEffects);
  auto start = [&](int i) {
    snd.CueSound(effects[i % effects.size()], channels[i]);
    snd.SetChannelRate(channels[i], 0.5f + static_cast<float>(i % 7) * 0.25f);
    snd.SetChannelVolume(channels[i], 0.05f);
    snd.ResumeChannel(channels[i]);
  };
  for (int i = 0; i < kEffects; ++i) {
    channels[i] = snd.AllocChannel();
    start(i);
  }
  std::vector<float> out;
  out.reserve(static_cast<size_t>(kMixSeconds + 1) * 44100 * 2);
  h.audio->RecordOutput(&out);
  StartSong(77, 240);
  const std::clock_t cpu0 = std::clock();
  const int64_t end = h.system->now_ms + kMixSeconds * 1000;
  int64_t notes = 0;
  while (h.system->now_ms < end) {
    h.system->now_ms += 16;  // a frame
    const int row = Music.QRVM_RowAt;
    QRVM_Play();
    notes += Music.QRVM_RowAt != row;
    for (int i = 0; i < kEffects; ++i)
      if (!snd.ChannelPlaying(channels[i])) start(i);
  }
  h.audio->RecordOutput(nullptr);
  const double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
  float peak = 0;
  for (float v : out) peak = std::max(peak, v < 0 ? -v : v);
  std::printf("mixer with a song (%lld steps) and %d busy effect channels: %.1f%% of a core "
              "(%.2f s of processor time for %d s of sound), output peak %.2f\n",
              static_cast<long long>(notes), kEffects, cpu / kMixSeconds * 100, cpu, kMixSeconds, peak);
}

}  // namespace

int main() {
  ResetAllState();
  platform::headless::Headless h = platform::headless::Install();
  CountInstruments(kMusic);
  for (const char* track : {"title", "stroll", "quarry"}) PatternCost(track);
  MixerShare(h);
  return 0;
}
