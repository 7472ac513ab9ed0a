// Sound effects: the pool order, the volume arithmetic and clamping, reuse of finished
// channels, silence at volume 0; badges and the music channel.
#include "functions/sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "asset_fixture.h"
#include "functions/assets.h"
#include "functions/badges.h"
#include "functions/comments.h"
#include "state/settings.h"

namespace {

class SoundTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    asset_fixture::WriteBytes(scratch + "short.wav", asset_fixture::WavBytes(2205));  // 0.1 s
    asset_fixture::WriteBytes(scratch + "long.wav", asset_fixture::WavBytes(22050 * 5));
    shortwav = platform::Snd().LoadSound(scratch + "short.wav");
    longwav = platform::Snd().LoadSound(scratch + "long.wav");
    ASSERT_NE(shortwav, 0);
    ASSERT_NE(longwav, 0);
    SetSoundEffect(3, shortwav);
    SetSoundEffect(99, shortwav);
    SetSoundEffect(7, longwav);
    for (int slot : {kOptMasterVolume, kOptSoundVolume, kOptMusicVolume}) SetOption(slot, 50);
  }

  // Plays effect 3 until the pool's last entry used is `entry`.
  void PlayUpTo(int entry) {
    while (Sound.LChan != entry) PlaySFX(3, 1, 1, 0);
  }

  // Follows LChan, the pool entry used last. After a call that played nothing it would describe an
  // earlier effect.
  platform::ChannelInfo Last() {
    auto info = hl.audio->ChannelState(Sound.Channel[Sound.LChan]);
    EXPECT_TRUE(info.has_value());
    return info.value_or(platform::ChannelInfo{});
  }

  int shortwav = 0, longwav = 0;
};

// 1.6 times the product (4 dB up), at most 1, and ducking the music.
TEST_F(SoundTest, VolumeIsEffectTimesMasterTimesTheCallersFactor) {
  const struct {
    int master, effects;
    float factor, volume;
  } cases[] = {
      {50, 40, 1, 0.32f}, {50, 40, 0.5f, 0.16f}, {100, 100, 1, 1},  {33, 33, 1, 0.17424f},
      {100, 100, 2, 1},   {80, 100, -3, 0},      {50, 50, 1, 0.4f}, {70, 80, 1, 0.896f},
      {80, 80, 1, 1},
  };
  for (const auto& c : cases) {
    SetOption(kOptMasterVolume, c.master);
    SetOption(kOptSoundVolume, c.effects);
    PlaySFX(99, 1, c.factor, 0);
    const auto info = Last();
    EXPECT_FLOAT_EQ(info.volume, c.volume) << c.master << " " << c.effects << " " << c.factor;
    EXPECT_TRUE(info.sounding);
    EXPECT_TRUE(info.ducks);
    EXPECT_EQ(info.sound, shortwav);
  }
}

TEST_F(SoundTest, RateAndPanAreClamped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float rate_in, pan_in, rate, pan;
  } cases[] = {
      {10, -5, 4, -1}, {0.1f, 5, 0.25f, 1}, {1.5f, 0.25f, 1.5f, 0.25f}, {nan, nan, 0.25f, -1},
  };
  for (const auto& c : cases) {
    PlaySFX(3, c.rate_in, 2, c.pan_in);
    const auto info = Last();
    EXPECT_FLOAT_EQ(info.rate, c.rate);
    EXPECT_FLOAT_EQ(info.pan, c.pan);
    EXPECT_FLOAT_EQ(info.volume, 0.4f);  // factor 2 is clamped to 1, then lifted 4 dB
  }
}

TEST_F(SoundTest, PoolRunsFrom21To255ThenWrapsTo20) {
  PlaySFX(3, 1, 1, 0);
  EXPECT_EQ(Sound.LChan, 21);
  // The index is advanced before use and starts at 20, so entry 20 comes last: 21 to 255 takes 235
  // calls, and the 236th wraps.
  for (int n = 2; n <= 234; ++n) PlaySFX(3, 1, 1, 0);
  PlaySFX(3, 1, 1, 0);  // the 235th
  EXPECT_EQ(Sound.LChan, 255);
  PlaySFX(3, 1, 1, 0);  // the 236th
  EXPECT_EQ(Sound.LChan, 20);
  PlaySFX(3, 1, 1, 0);
  EXPECT_EQ(Sound.LChan, 21);
  // 236 effects sound at once, on 236 distinct channels; the 237th cut the first.
  EXPECT_EQ(hl.audio->channels_allocated(), 237);
  // The entries for music voices and the jingle lie outside the pool and must stay unallocated
  // however often it wraps.
  for (int e = kMusicVoiceFirst; e <= kMusicVoiceLast; ++e) EXPECT_EQ(Sound.Channel[e], 0);
  EXPECT_EQ(Sound.Channel[kJingleChannel], 0);
}

TEST_F(SoundTest, FinishedChannelsAreReusedAndPlayingOnesCut) {
  PlayUpTo(kPoolLast - 1);
  const int allocated = hl.audio->channels_allocated();
  PlaySFX(3, 1, 1, 0);  // entry 255, 0.1 s
  PlaySFX(7, 1, 1, 0);  // entry 20, 5 s
  const int first = Sound.Channel[kPoolLast], second = Sound.Channel[kPoolFirst];
  hl.system->now_ms += 500;  // the short ones have finished, the long one plays on

  PlayUpTo(kPoolLast - 1);  // on the finished channels of the first round
  PlaySFX(99, 1, 1, 0);
  EXPECT_EQ(Sound.Channel[kPoolLast], first);  // reused without a new allocation
  PlaySFX(99, 1, 1, 0);
  EXPECT_NE(Sound.Channel[kPoolFirst], second);  // cut and replaced
  EXPECT_FALSE(hl.audio->ChannelState(second)->sounding);
  EXPECT_EQ(hl.audio->channels_allocated() - allocated, 3);
}

TEST_F(SoundTest, NothingHappensWithoutVolumeOrSound) {
  const struct {
    int effects, fn;
  } cases[] = {{0, 3}, {-10, 3}, {50, 4}, {50, 0}, {50, -1}, {50, 201}, {50, 100000}};
  for (const auto& c : cases) {
    SetOption(kOptSoundVolume, c.effects);
    PlaySFX(c.fn, 1, 1, 0);
    EXPECT_EQ(Sound.LChan, 20) << c.effects << " " << c.fn;
  }
  EXPECT_EQ(hl.audio->channels_allocated(), 0);
}

TEST_F(SoundTest, HugeVolumesFromAHandEditedSetupStayInRange) {
  SetOption(kOptMasterVolume, 2000000000);
  SetOption(kOptSoundVolume, 2000000000);
  PlaySFX(3, 1, 1, 0);
  EXPECT_FLOAT_EQ(Last().volume, 1);
}

TEST_F(SoundTest, BadgeSetsItsBitCommentsAndPlaysEvenAtEffectVolumeZero) {
  AssetState jingle;
  jingle.BadgeGet = longwav;
  UseStandIns(jingle);
  SetBadgeTitle(3, "Explorer");
  SetOption(kOptSoundVolume, 0);
  int Mybadges = 0;
  GiveBadge(Mybadges, 3);
  EXPECT_EQ(Mybadges, 4);
  ASSERT_EQ(Comments.comments.size(), 1u);
  EXPECT_EQ(Comments.comments.back().txt, "Explorer : Badge earned");
  EXPECT_EQ(Comments.comments.back().c, 1);
  EXPECT_EQ(Sound.LChan, 21);
  const auto info = Last();
  EXPECT_EQ(info.sound, longwav);
  EXPECT_TRUE(info.sounding);
  EXPECT_FLOAT_EQ(info.volume, 0);

  // Bits 31 and 32 never survive; badge numbers outside 1 to 30 change nothing.
  Mybadges = static_cast<int>(0xC0000001u);
  GiveBadge(Mybadges, 2);
  EXPECT_EQ(Mybadges, 3);
  for (int bad : {0, 31, -4}) GiveBadge(Mybadges, bad);
  EXPECT_EQ(Mybadges, 3);
  EXPECT_EQ(Comments.comments.size(), 2u);
}

TEST_F(SoundTest, MusicGetsAChannelOfItsOwnAtMusicTimesMasterVolume) {
  SetOption(kOptMusicVolume, 40);
  PlayMusic(longwav);
  const int first = Sound.MusicChannel;
  auto info = hl.audio->ChannelState(first);
  ASSERT_TRUE(info.has_value());
  EXPECT_TRUE(info->sounding);
  EXPECT_FLOAT_EQ(info->volume, 0.2f);

  PlayMusic(shortwav);
  EXPECT_NE(Sound.MusicChannel, first);
  EXPECT_FALSE(hl.audio->ChannelState(first)->sounding);
  EXPECT_EQ(Sound.LChan, 20);  // the effect pool is not touched

  SetOption(kOptMusicVolume, 0);
  const int current = Sound.MusicChannel;
  PlayMusic(longwav);
  EXPECT_EQ(Sound.MusicChannel, current);
}

}  // namespace
