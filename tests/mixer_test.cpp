// The software mixer: channel life cycle, resampling, pan and volume, the limiter, and
// hundreds of channels at once.
#include "platform/common/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

using platform::DecodedSound;
using platform::Mixer;

constexpr int kRate = 44100;

DecodedSound Constant(size_t frames, float value, int rate = kRate, int channels = 1) {
  return DecodedSound{std::vector<float>(frames * channels, value), channels, rate};
}

// A rising ramp 0, 1, 2, ... (scaled), to see where resampling reads.
DecodedSound Ramp(size_t frames, int rate = kRate) {
  DecodedSound s{std::vector<float>(frames), 1, rate};
  for (size_t i = 0; i < frames; ++i) s.samples[i] = static_cast<float>(i) / 1024;
  return s;
}

std::vector<float> Mix(Mixer& mixer, int frames) {
  std::vector<float> out(2 * static_cast<size_t>(frames), 123.0f);
  mixer.Mix(out.data(), frames);
  return out;
}

// Number of leading frames that are not silent (the mix of a sound that then stops).
int SoundingFrames(const std::vector<float>& out) {
  int n = 0;
  while (2 * static_cast<size_t>(n) < out.size() && (out[2 * n] != 0 || out[2 * n + 1] != 0)) ++n;
  return n;
}

// Allocates a channel with `sound` on it, started.
int Start(Mixer& mixer, int sound) {
  int channel = mixer.AllocChannel();
  mixer.Cue(sound, channel);
  mixer.Resume(channel);
  return channel;
}

TEST(Mixer, CuedChannelIsSilentUntilResumed) {
  Mixer mixer(kRate);
  int sound = mixer.AddSound(Constant(1000, 0.5f));
  int channel = mixer.AllocChannel();
  mixer.Cue(sound, channel);
  EXPECT_TRUE(mixer.Playing(channel));  // cued counts as in use
  EXPECT_TRUE(mixer.Inspect(channel)->paused);
  EXPECT_EQ(SoundingFrames(Mix(mixer, 2000)), 0);
  mixer.Resume(channel);
  // The whole sound plays from its start, not from where the clock had got to.
  EXPECT_EQ(SoundingFrames(Mix(mixer, 2000)), 1000);
  EXPECT_FALSE(mixer.Playing(channel));
  EXPECT_EQ(mixer.Inspect(channel)->sound, sound);
}

TEST(Mixer, StoppingEndsAChannelForGood) {
  Mixer mixer(kRate);
  int sound = mixer.AddSound(Constant(1000, 0.5f));
  // Cued, never resumed, stopped: no longer in use, and a late resume does nothing.
  int cued = mixer.AllocChannel();
  mixer.Cue(sound, cued);
  mixer.Stop(cued);
  EXPECT_FALSE(mixer.Playing(cued));
  mixer.Resume(cued);
  EXPECT_EQ(SoundingFrames(Mix(mixer, 100)), 0);
  // Stopped midway: silent from the next frame; a new cue starts it over.
  int channel = Start(mixer, sound);
  Mix(mixer, 100);
  mixer.Stop(channel);
  EXPECT_FALSE(mixer.Playing(channel));
  EXPECT_EQ(SoundingFrames(Mix(mixer, 100)), 0);
  mixer.Resume(channel);
  EXPECT_EQ(SoundingFrames(Mix(mixer, 100)), 0);
  mixer.Cue(sound, channel);
  mixer.Resume(channel);
  EXPECT_EQ(SoundingFrames(Mix(mixer, 2000)), 1000);
}

TEST(Mixer, RateSetsSpeedAndLength) {
  struct Case {
    int sound_rate;
    float rate;
    int frames_heard;
  } cases[] = {
      {kRate, 1, 1000},  {kRate, 2, 500},       {kRate, 0.5f, 2000},
      {kRate / 2, 1, 2000},  // a 22.05 kHz sound on a 44.1 kHz device
      {kRate, 0.25f, 4000},  {kRate * 2, 4, 125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sound_rate << " Hz at rate " << c.rate);
    Mixer mixer(kRate);
    int channel = Start(mixer, mixer.AddSound(Constant(1000, 0.5f, c.sound_rate)));
    mixer.SetRate(channel, c.rate);
    EXPECT_EQ(SoundingFrames(Mix(mixer, 5000)), c.frames_heard);
  }
}

TEST(Mixer, ResamplingInterpolatesBetweenSamples) {
  Mixer mixer(kRate);
  int channel = Start(mixer, mixer.AddSound(Ramp(100)));
  mixer.SetRate(channel, 0.25f);
  std::vector<float> out = Mix(mixer, 8);
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out[2 * i], i * 0.25f / 1024) << i;
  // A rate change while playing carries on from where the channel is.
  mixer.SetRate(channel, 2);
  out = Mix(mixer, 3);
  EXPECT_FLOAT_EQ(out[0], 2.0f / 1024);
  EXPECT_FLOAT_EQ(out[4], 6.0f / 1024);
}

TEST(Mixer, PanAndVolume) {
  struct Case {
    float pan, volume, left, right;
  } cases[] = {
      {0, 1, 0.5f, 0.5f},     {-1, 1, 0.5f, 0},      {1, 1, 0, 0.5f},
      {0.5f, 1, 0.25f, 0.5f}, {-5, 1, 0.5f, 0},      // out of range is clamped
      {0, 0.25f, 0.125f, 0.125f}, {-0.5f, 2, 0.5f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pan " << c.pan << " volume " << c.volume);
    Mixer mixer(kRate);
    int channel = Start(mixer, mixer.AddSound(Constant(100, 0.5f)));
    mixer.SetPan(channel, c.pan);
    mixer.SetVolume(channel, c.volume);
    std::vector<float> out = Mix(mixer, 10);
    EXPECT_FLOAT_EQ(out[10], c.left);
    EXPECT_FLOAT_EQ(out[11], c.right);
  }
}

TEST(Mixer, StereoSoundKeepsItsSides) {
  Mixer mixer(kRate);
  DecodedSound stereo{{0.5f, -0.25f, 0.5f, -0.25f}, 2, kRate};
  int channel = Start(mixer, mixer.AddSound(stereo));
  mixer.SetPan(channel, 1);
  std::vector<float> out = Mix(mixer, 4);
  EXPECT_FLOAT_EQ(out[0], 0);
  EXPECT_FLOAT_EQ(out[1], -0.25f);
  EXPECT_EQ(SoundingFrames(out), 2);
}

TEST(Mixer, LimiterTurnsLoudSumsDownInsteadOfClipping) {
  Mixer mixer(kRate);
  int loud = mixer.AddSound(Constant(kRate, 0.9f));
  int quiet = mixer.AddSound(Constant(3 * kRate, 0.1f));
  for (int i = 0; i < 20; ++i) Start(mixer, loud);  // a sum of 18
  Start(mixer, quiet);
  std::vector<float> out = Mix(mixer, kRate);
  for (float v : out) {
    ASSERT_GT(v, 0.0f);  // no wrap-around to the other sign
    ASSERT_LE(v, 1.0f);
  }
  EXPECT_GT(out.back(), 0.85f);  // and still loud, not squashed to nothing
  // Once the loud sounds are over the level comes back up smoothly to the quiet one.
  out = Mix(mixer, kRate);
  for (size_t i = 2; i < out.size(); i += 2) ASSERT_GE(out[i], out[i - 2]);
  EXPECT_NEAR(out.back(), 0.1f, 1e-3);
}

// While an effect plays the music is turned down 5 dB, quickly and without a step; it comes
// back over a fraction of a second after the effect ends. The effect itself is not ducked,
// and a channel that does not duck leaves the music alone.
TEST(Mixer, AnEffectDucksTheMusicWhileItPlaysAndReleasesAfter) {
  const float duck = std::pow(10.0f, -Mixer::kDuckDecibels / 20);
  struct Case {
    const char* what;
    bool ducks;
    float during;  // the music's gain 50 ms into the effect
  };
  for (const Case& c : {Case{"an effect", true, duck}, Case{"another note", false, 1}}) {
    SCOPED_TRACE(c.what);
    Mixer mixer(kRate);
    const int music = Start(mixer, mixer.AddSound(Constant(10 * kRate, 0.5f)));
    EXPECT_FALSE(mixer.Inspect(music)->ducks);
    EXPECT_NEAR(Mix(mixer, 100).back(), 0.5f, 1e-6);

    // A silent effect, so what is heard is the music alone.
    const int effect = Start(mixer, mixer.AddSound(Constant(kRate / 5, 0.0f)));
    mixer.SetDucking(effect, c.ducks);
    EXPECT_EQ(mixer.Inspect(effect)->ducks, c.ducks);
    std::vector<float> out = Mix(mixer, kRate / 5);
    for (size_t i = 2; i < out.size(); i += 2) ASSERT_LE(out[i], out[i - 2] + 1e-6f);  // no bump
    EXPECT_NEAR(out[2 * (kRate / 20)], 0.5f * c.during, 1e-3);
    EXPECT_NEAR(out.back(), 0.5f * c.during, 1e-3);

    out = Mix(mixer, kRate / 100);  // 10 ms after the effect: on the way back, not there yet
    EXPECT_LT(out.back(), c.ducks ? 0.5f * (duck + 1) / 2 : 0.6f);
    out = Mix(mixer, kRate);
    for (size_t i = 2; i < out.size(); i += 2) ASSERT_GE(out[i], out[i - 2] - 1e-6f);
    EXPECT_NEAR(out.back(), 0.5f, 1e-3);
  }

  // An effect that sounds is heard at its own level over the ducked music.
  Mixer mixer(kRate);
  Start(mixer, mixer.AddSound(Constant(kRate, 0.4f)));
  const int effect = Start(mixer, mixer.AddSound(Constant(kRate / 5, 0.3f)));
  mixer.SetDucking(effect, true);
  EXPECT_NEAR(Mix(mixer, kRate / 10).back(), 0.3f + 0.4f * duck, 1e-3);
}

TEST(Mixer, HundredsOfChannelsPlayAtOnce) {
  Mixer mixer(kRate);
  int sound = mixer.AddSound(Constant(1000, 0.001f));
  std::set<int> handles;
  for (int i = 0; i < 300; ++i) handles.insert(Start(mixer, sound));
  EXPECT_EQ(handles.size(), 300u);
  EXPECT_EQ(handles.count(0), 0u);
  std::vector<float> out = Mix(mixer, 10);
  EXPECT_NEAR(out[0], 0.3f, 1e-5);
  for (int h : handles) EXPECT_TRUE(mixer.Playing(h));
}

TEST(Mixer, EndlessAllocationTakesOverIdleChannelsOnly) {
  // The music allocates a channel per note and forgets it; playing ones must survive.
  Mixer mixer(kRate);
  int sound = mixer.AddSound(Constant(100000, 0.001f));
  int kept = Start(mixer, sound);
  int idle = mixer.AllocChannel();
  for (int i = 0; i < 3 * Mixer::kMaxChannels; ++i) mixer.AllocChannel();
  EXPECT_TRUE(mixer.Playing(kept));
  EXPECT_FALSE(mixer.Inspect(idle).has_value());
  // An old handle still works: cueing it gives it a channel again.
  mixer.Cue(sound, idle);
  mixer.SetVolume(idle, 0.5f);
  EXPECT_TRUE(mixer.Inspect(idle)->paused);
  EXPECT_FLOAT_EQ(mixer.Inspect(idle)->volume, 0.5f);
  // Handles never handed out stay unknown.
  mixer.Cue(sound, 0);
  mixer.Cue(sound, 1 << 30);
  EXPECT_FALSE(mixer.Inspect(0).has_value());
  EXPECT_FALSE(mixer.Inspect(1 << 30).has_value());
}

TEST(Mixer, FreeingASoundStopsItsChannels) {
  Mixer mixer(kRate);
  int sound = mixer.AddSound(Constant(1000, 0.5f));
  int channel = Start(mixer, sound);
  mixer.FreeSound(sound);
  EXPECT_FALSE(mixer.Playing(channel));
  EXPECT_EQ(mixer.Inspect(channel)->sound, 0);
  EXPECT_EQ(SoundingFrames(Mix(mixer, 100)), 0);
  mixer.Cue(sound, channel);  // a freed sound cannot be cued
  EXPECT_FALSE(mixer.Playing(channel));
  EXPECT_EQ(mixer.sound_count(), 0);
}

TEST(Mixer, SkippingEndsSoundsOnTheSameFrameAsMixing) {
  for (int64_t skip : {2919, 2920, 2921}) {
    SCOPED_TRACE(skip);
    Mixer mixed(kRate), skipped(kRate);
    int a = Start(mixed, mixed.AddSound(Constant(4000, 0.5f)));
    int b = Start(skipped, skipped.AddSound(Constant(4000, 0.5f)));
    mixed.SetRate(a, 1.37f);
    skipped.SetRate(b, 1.37f);
    Mix(mixed, static_cast<int>(skip));
    skipped.Skip(skip);
    EXPECT_EQ(mixed.Playing(a), skipped.Playing(b));
  }
}

TEST(Mixer, BadValuesAreClampedOrIgnored) {
  Mixer mixer(kRate);
  EXPECT_EQ(mixer.AddSound(DecodedSound{}), 0);
  EXPECT_EQ(mixer.AddSound(Constant(10, 0.5f, kRate, 3)), 0);
  int channel = Start(mixer, mixer.AddSound(Constant(100, 0.5f)));
  mixer.SetVolume(channel, NAN);
  mixer.SetPan(channel, NAN);
  mixer.SetRate(channel, -3);
  auto info = mixer.Inspect(channel);
  EXPECT_FLOAT_EQ(info->volume, 1);
  EXPECT_FLOAT_EQ(info->pan, 0);
  EXPECT_FLOAT_EQ(info->rate, 0);
  mixer.SetRate(channel, INFINITY);
  EXPECT_FLOAT_EQ(mixer.Inspect(channel)->rate, 64);
  // Calls on handles never given out do nothing.
  mixer.Resume(777);
  mixer.Stop(777);
  mixer.SetVolume(777, 1);
  EXPECT_FALSE(mixer.Playing(777));
}

TEST(Mixer, EveryRateEnds) {
  // At rate 0 a sound does not move: the channel ends at once instead of holding one sample
  // for ever. A rate just above 0 is raised to 1/64, so the sound lasts 64 times its length.
  struct Case {
    const char* name;
    float rate;
    float kept;
    int64_t frames_to_end;
  } cases[] = {
      {"zero", 0.0f, 0.0f, 1},
      {"negative", -3.0f, 0.0f, 1},
      {"just above zero", 1e-30f, 1.0f / 64, 64 * 100},
  };
  for (const Case& c : cases) {
    for (bool skip : {false, true}) {
      Mixer mixer(kRate);
      const int channel = Start(mixer, mixer.AddSound(Constant(100, 0.5f)));
      mixer.SetRate(channel, c.rate);
      EXPECT_FLOAT_EQ(mixer.Inspect(channel)->rate, c.kept) << c.name;
      const int64_t before_end = c.frames_to_end - 1;
      if (before_end > 0) {
        if (skip) mixer.Skip(before_end);
        else Mix(mixer, static_cast<int>(before_end));
        EXPECT_TRUE(mixer.Playing(channel)) << c.name << (skip ? " skipped" : " mixed");
      }
      if (skip) mixer.Skip(1);
      else Mix(mixer, 1);
      EXPECT_FALSE(mixer.Playing(channel)) << c.name << (skip ? " skipped" : " mixed");
    }
  }
}

}  // namespace
