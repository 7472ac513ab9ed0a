// The shipped effects over the game's shipped songs at the default volumes, through the game's
// own effect calls, sequencer and mixer on the virtual clock: what a player hears.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "functions/sound.h"
#include "platform/common/mixer.h"
#include "game/songs.h"
#include "music/sequencer.h"
#include "music/song_reader.h"
#include "state/app.h"
#include "state/settings.h"
#include "support/fixture.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 22;
constexpr int kFirstEffectMs = 2000, kEffectGapMs = 1500;  // each effect heard on its own
constexpr int kOnsetMs = 100;   // an effect's peak lies within this of its start
constexpr int kWindowMs = 50;   // the music's level is read in windows of this length

const std::string kShipped = std::string(VORNIC_SOURCE_DIR) + "/assets/Files/" + GameFolder();

double Decibels(double v) { return 20 * std::log10(std::max(v, 1e-9)); }

// Stereo frames from..to of `pcm`: the largest sample, and the root mean square.
double Peak(const std::vector<float>& pcm, size_t from, size_t to) {
  double peak = 0;
  for (size_t i = 2 * from; i < 2 * to && i < pcm.size(); ++i) peak = std::max(peak, double{std::fabs(pcm[i])});
  return peak;
}
double Rms(const std::vector<float>& pcm, size_t from, size_t to) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = 2 * from; i < 2 * to && i < pcm.size(); ++i, ++n) sum += double{pcm[i]} * pcm[i];
  return n == 0 ? 0 : std::sqrt(sum / static_cast<double>(n));
}
size_t FrameAt(int ms) { return static_cast<size_t>(ms) * kRate / 1000; }

class EffectLevels : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    SetDefaultSettings();
    LoadInstruments(kShipped + "music/");
    for (int n : effects) {
      char name[16];
      std::snprintf(name, sizeof name, "%03d.wav", n);
      SetSoundEffect(n, hl.audio->LoadSound(kShipped + name));
      ASSERT_NE(Sound.sfx[n], 0) << name;
    }
  }

  // kSeconds of the song (when `song` is set) with the effects (when `with_effects`), each
  // started kEffectGapMs after the last, from a whole second of the clock on, so that every
  // pass lines up with the others frame for frame.
  std::vector<float> Render(const std::string& song, int seed, bool with_effects) {
    hl.system->now_ms = (hl.system->now_ms / 1000 + 2) * 1000;
    std::vector<float> pcm;
    hl.audio->RecordOutput(&pcm);
    if (!song.empty()) {
      EXPECT_EQ(ReadSongFile(kShipped + "music/" + song + ".ini"), "");
      StartSong(seed, TrackTempo(song));
    }
    for (int ms = 0; ms < kSeconds * 1000; ++ms) {
      const int since = ms - kFirstEffectMs;
      if (with_effects && since >= 0 && since % kEffectGapMs == 0 && since / kEffectGapMs < kEffectCount)
        PlaySFX(effects[since / kEffectGapMs % std::size(effects)], 1, 1, 0);
      ++hl.system->now_ms;
      QRVM_Play();
    }
    hl.audio->RecordOutput(nullptr);
    QRVM_Stop();
    pcm.resize(FrameAt(kSeconds * 1000) * 2, 0.0f);
    return pcm;
  }

  static constexpr int kEffectCount = 10;
  const int effects[5] = {kSfxClick, kSfxCrumble, kSfxLifeLost, kSfxFall, kSfxChime};
};

// The effects peak 4 to 6 dB over the music's loud parts (the loudest tenth of its 50 ms
// windows) as they are heard under them, with the music ducked, on average over the game's
// songs and seeds; no song's loud parts come within 3 dB of an effect, nor bury it below 8
// dB, though the songs' own levels spread by 4 dB. Nothing reaches the limiter, and the music
// keeps about -20 dBFS and is left as it is outside the effects.
TEST_F(EffectLevels, EffectsStandFourToSixDecibelsOverTheGameSongs) {
  double sum = 0;
  int count = 0;
  for (const char* song : {"stroll", "quarry"}) {
    for (int seed = 0; seed < 6; ++seed) {
      SCOPED_TRACE(std::string(song) + " seed " + std::to_string(seed));
      const std::vector<float> music = Render(song, seed, false);
      const std::vector<float> alone = Render("", seed, true);
      const std::vector<float> both = Render(song, seed, true);
      std::vector<float> under(both.size());  // the music as heard with the effects
      for (size_t i = 0; i < both.size(); ++i) under[i] = both[i] - alone[i];
      const size_t frames = music.size() / 2;

      std::vector<double> windows;
      for (size_t f = FrameAt(kFirstEffectMs); f + FrameAt(kWindowMs) <= frames; f += FrameAt(kWindowMs))
        windows.push_back(Peak(music, f, f + FrameAt(kWindowMs)));
      std::sort(windows.begin(), windows.end());
      const double loud = Decibels(windows[windows.size() * 9 / 10]);

      double ducked = 0, plain = 0;
      std::vector<double> peaks;
      for (int k = 0; k < kEffectCount; ++k) {
        const int at = kFirstEffectMs + k * kEffectGapMs;
        const size_t from = FrameAt(at + 10), to = FrameAt(at + kOnsetMs);  // the duck is in
        ducked += Rms(under, from, to);
        plain += Rms(music, from, to);
        peaks.push_back(Decibels(Peak(alone, FrameAt(at), FrameAt(at + kOnsetMs))));
      }
      const double duck = Decibels(ducked / plain);
      EXPECT_NEAR(duck, -platform::Mixer::kDuckDecibels, 0.5);
      for (size_t k = 0; k < peaks.size(); ++k) {
        const double margin = peaks[k] - (loud + duck);
        EXPECT_GE(margin, 3) << "effect " << k;
        EXPECT_LE(margin, 8) << "effect " << k;
        sum += margin;
        ++count;
      }
      EXPECT_LT(Peak(both, 0, frames), 0.97);
      const double level = Decibels(Rms(music, 0, frames));
      EXPECT_GT(level, -23);
      EXPECT_LT(level, -16);
      const size_t after = FrameAt(kFirstEffectMs + kEffectCount * kEffectGapMs + 1500);
      for (const auto& [from, to] : {std::pair{size_t{0}, FrameAt(kFirstEffectMs)}, std::pair{after, frames}})
        EXPECT_NEAR(Rms(under, from, to), Rms(music, from, to), 1e-4);
    }
  }
  EXPECT_GE(sum / count, 4);
  EXPECT_LE(sum / count, 6);
}

}  // namespace
