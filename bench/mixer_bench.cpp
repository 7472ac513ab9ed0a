// What the software mixer costs: 236 effect channels sounding at once at varied rates (the
// whole effect pool busy), mixed in device-sized blocks, against the real time they cover.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <vector>

#include "platform/common/mixer.h"

namespace {

constexpr int kDeviceRate = 48000;
constexpr int kBlockFrames = 1024;  // what the device asks for at a time
constexpr int kChannels = 236;
constexpr int kSeconds = 20;

// A decaying tone of `seconds` at `rate`, like a short effect.
platform::DecodedSound Effect(int rate, int channels, double seconds, double hz) {
  platform::DecodedSound s;
  s.rate = rate;
  s.channels = channels;
  const size_t frames = static_cast<size_t>(seconds * rate);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const float v = static_cast<float>(0.3 * std::sin(6.283185307 * hz * t) * std::exp(-3 * t));
    for (int c = 0; c < channels; ++c) s.samples.push_back(v);
  }
  return s;
}

}  // namespace

int main() {
  platform::Mixer mixer(kDeviceRate);
  std::vector<int> sounds = {
      mixer.AddSound(Effect(44100, 1, 0.4, 440)), mixer.AddSound(Effect(22050, 1, 1.2, 220)),
      mixer.AddSound(Effect(44100, 2, 0.8, 660)), mixer.AddSound(Effect(11025, 1, 2.0, 110)),
  };
  std::vector<int> channels(kChannels);
  std::vector<float> rates(kChannels);
  auto start = [&](int i) {
    mixer.Cue(sounds[i % sounds.size()], channels[i]);
    mixer.SetRate(channels[i], rates[i]);
    mixer.SetPan(channels[i], std::sin(static_cast<float>(i)));
    mixer.SetVolume(channels[i], 0.5f + 0.5f * std::cos(static_cast<float>(i)));
    mixer.Resume(channels[i]);
  };
  for (int i = 0; i < kChannels; ++i) {
    channels[i] = mixer.AllocChannel();
    rates[i] = 0.25f + 3.75f * static_cast<float>((i * 37) % kChannels) / kChannels;  // 0.25 to 4
    start(i);
  }

  std::vector<float> out(2 * kBlockFrames);
  const int blocks = kSeconds * kDeviceRate / kBlockFrames;
  std::vector<double> times;  // wall seconds per block
  times.reserve(blocks);
  long restarts = 0;
  const std::clock_t cpu0 = std::clock();
  for (int b = 0; b < blocks; ++b) {
    // Keep the whole pool busy: an effect that ended is played again at once.
    for (int i = 0; i < kChannels; ++i) {
      if (!mixer.Playing(channels[i])) {
        start(i);
        ++restarts;
      }
    }
    auto t0 = std::chrono::steady_clock::now();
    mixer.Mix(out.data(), kBlockFrames);
    auto t1 = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double>(t1 - t0).count());
  }
  // Processor time, unlike wall time, does not count the time other programs had the core.
  const double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
  double wall = 0;
  for (double t : times) wall += t;
  std::sort(times.begin(), times.end());
  auto share = [&](double fraction) {
    return 100 * times[static_cast<size_t>(fraction * (times.size() - 1))] * kDeviceRate /
           kBlockFrames;
  };
  const double audio_seconds = static_cast<double>(blocks) * kBlockFrames / kDeviceRate;
  std::printf("mixer: %d channels, rates 0.25 to 4, %d Hz stereo, %d-frame blocks\n", kChannels,
              kDeviceRate, kBlockFrames);
  std::printf("mixed %.1f s of audio in %.3f s of processor time (%.3f s wall): %.2f %% of one "
              "core (target under 10 %%)\n",
              audio_seconds, cpu, wall, 100 * cpu / audio_seconds);
  std::printf("one block, as a share of the time it plays: median %.2f %%, 99th percentile "
              "%.2f %%, slowest %.2f %% (the slowest include waits for a busy core)\n",
              share(0.5), share(0.99), share(1.0));
  std::printf("%ld effects ended and were restarted\n", restarts);
  return 0;
}
