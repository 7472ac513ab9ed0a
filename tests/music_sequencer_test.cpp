// The sequencer on the headless clock: step timing, chord transposition, volumes, voices
// coming in early at the end of a progression, and stopping.
#include <gtest/gtest.h>

#include <string>

#include "music_fixture.h"
#include "state/settings.h"

namespace {

using music_fixture::Song;

class MusicSequencerTest : public music_fixture::MusicTest {
 protected:
  void SetUp() override {
    MusicTest::SetUp();
    WriteFullKit();
    QRVM_Load();
    SetOption(kOptMasterVolume, 100);
    SetOption(kOptMusicVolume, 100);
  }

  // Starts `text` with every voice sounding in its first progression.
  void Start(const std::string& text, int seed = 1) {
    WriteSong("s", text);
    QRVM_NewSong("s", seed, 250);
    ASSERT_EQ(Music.QRVM_Playing, 1);
    for (int v = 0; v < kMusicSlots; ++v) SetVoiceMutes(v, 0, Music.QRVM_MuteAhead[v], Music.QRVM_MuteAheadGo[v]);
  }

  // Moves the clock to the next step and plays it.
  void NextStep() {
    hl.system->now_ms = Music.QRVM_BeatAt + 1;
    QRVM_Play();
  }

  platform::ChannelInfo Voice(int v) {
    const auto info = hl.audio->ChannelState(Music.Channel[v]);
    EXPECT_TRUE(info.has_value()) << v;
    return info.value_or(platform::ChannelInfo{});
  }
};

TEST_F(MusicSequencerTest, OneStepPerFrameAtMost) {
  Start(Song("1", "qqqq", "q", "q", "q"));
  // 125 ms steps and 60 frames per second: a step on the first frame past each boundary.
  const int64_t first = Music.QRVM_BeatAt;
  int steps = 0;
  for (int frame = 0; frame < 60 * 4; ++frame) {
    hl.system->now_ms = first + frame * 1000 / 60;
    const int row = Music.QRVM_RowAt;
    QRVM_Play();
    if (Music.QRVM_RowAt != row) {
      ++steps;
      EXPECT_GT(hl.system->now_ms, first + (steps - 1) * 125) << frame;
      EXPECT_LE(hl.system->now_ms - 17, first + (steps - 1) * 125) << frame;
    }
  }
  EXPECT_EQ(steps, 32);  // 4 seconds of 125 ms steps
  // After a stall of a second, one step per frame until caught up.
  hl.system->now_ms += 1000;
  for (int frame = 1; frame <= 5; ++frame) {
    const int row = Music.QRVM_RowAt;
    QRVM_Play();
    EXPECT_EQ(Music.QRVM_RowAt, (row + 1) % kPatternSteps) << frame;
  }
  // Exactly on the beat is not yet past it.
  hl.system->now_ms = Music.QRVM_BeatAt;
  const int row = Music.QRVM_RowAt;
  QRVM_Play();
  EXPECT_EQ(Music.QRVM_RowAt, row);
}

TEST_F(MusicSequencerTest, ChordLettersTransposeTheMelodicVoices) {
  // Chords q, t, z and a missing fourth letter.
  Start(Song("1", "qtz", "q", "w", "e"));
  const struct {
    int step;
    float chord;
  } cases[] = {{0, 1.0f}, {15, 1.0f}, {16, 1.498f}, {31, 1.498f}, {32, 0.0f}, {48, 0.0f}, {63, 0.0f}};
  for (const auto& c : cases) {
    while (Music.QRVM_RowAt < c.step) NextStep();
    if (c.chord > 0) {
      EXPECT_FLOAT_EQ(Voice(kVoiceBass).rate, 1.0f * c.chord) << c.step;
      EXPECT_FLOAT_EQ(Voice(kVoiceMelody).rate, 1.122f * c.chord) << c.step;
      EXPECT_FLOAT_EQ(Voice(kVoiceAccompany).rate, 1.26f * c.chord) << c.step;
      EXPECT_TRUE(Voice(kVoiceMelody).sounding) << c.step;
    } else {
      // Rate 0: the notes end as soon as they are mixed.
      for (int v : {kVoiceBass, kVoiceMelody, kVoiceAccompany}) EXPECT_EQ(Voice(v).rate, 0.0f) << c.step;
    }
    EXPECT_FLOAT_EQ(Voice(kVoiceDrumA).rate, 1.0f) << c.step;
  }
}

TEST_F(MusicSequencerTest, VolumesPansAndSamplesOfTheVoices) {
  const struct {
    int master, music;
    float full, accompaniment;
  } cases[] = {{50, 50, 0.25f, 0.125f}, {100, 100, 1, 0.5f}, {100, 0, 0, 0}, {80, 50, 0.4f, 0.2f}};
  Start(Song("1", "qqqq", "q", "q", "q"));
  QRVM_Pan(0.5f);
  for (const auto& c : cases) {
    // Read at each note: a change acts at the next step.
    SetOption(kOptMasterVolume, c.master);
    SetOption(kOptMusicVolume, c.music);
    NextStep();
    for (int v = 0; v < kVoices; ++v)
      EXPECT_FLOAT_EQ(Voice(v).volume, v == kVoiceAccompany ? c.accompaniment : c.full) << c.master << " " << v;
  }
  const float pans[kVoices] = {0.5f, -0.5f, -0.5f, 0, 0.5f};
  const int samples[kVoices] = {Music.QRVM_inst[1], Music.QRVM_inst[11], Music.QRVM_inst[21], Music.QRVM_inst[31],
                                Music.QRVM_inst[41]};
  for (int v = 0; v < kVoices; ++v) {
    EXPECT_FLOAT_EQ(Voice(v).pan, pans[v]) << v;
    EXPECT_EQ(Voice(v).sound, samples[v]) << v;
  }
}

TEST_F(MusicSequencerTest, EachVoiceSoundsOneNoteAtATime) {
  Start(Song("1", "qqqq", "q", "q", "q"));
  NextStep();
  const int first = Music.Channel[kVoiceBass];
  NextStep();
  EXPECT_NE(Music.Channel[kVoiceBass], first);
  EXPECT_FALSE(hl.audio->ChannelState(first)->sounding);
  EXPECT_TRUE(Voice(kVoiceBass).sounding);
  // A rest lets the note ring on.
  Start(Song("1", "qqqq", "q ", "q", "q"));
  NextStep();
  const int ringing = Music.Channel[kVoiceBass];
  NextStep();
  EXPECT_EQ(Music.Channel[kVoiceBass], ringing);
  EXPECT_TRUE(Voice(kVoiceBass).sounding);
}

TEST_F(MusicSequencerTest, MutedVoicesComeInEarlyAtTheEndOfTheProgression) {
  const struct {
    int go;
    int enters;  // first step of the last pattern on which the voice sounds
  } cases[] = {{1, 48}, {2, 56}};
  for (const auto& c : cases) {
    Start(Song("1", "qqqqrrrr", "q", "q", "q"));
    SetVoiceMutes(kVoiceBass, 1, 0, c.go);
    int entered = -1;
    for (int step = 0; step < 2 * kPatternSteps && entered < 0; ++step) {
      const int before = Music.Channel[kVoiceBass];
      NextStep();
      if (Music.Channel[kVoiceBass] != before) entered = (Music.QRVM_PatternAt - 1) * kPatternSteps + Music.QRVM_RowAt;
    }
    EXPECT_EQ(entered, kPatternSteps + c.enters) << c.go;
  }
  // A voice that stays muted in the next progression does not come in.
  Start(Song("1", "qqqq", "q", "q", "q"));
  SetVoiceMutes(kVoiceMelody, 1, 1, 1);
  const int before = Music.Channel[kVoiceMelody];
  for (int step = 0; step < kPatternSteps; ++step) NextStep();
  EXPECT_EQ(Music.Channel[kVoiceMelody], before);
}

TEST_F(MusicSequencerTest, StopSilencesEveryVoiceForGood) {
  Start(Song("1", "qqqq", "q", "q", "q"));
  for (int step = 0; step < 3; ++step) NextStep();
  int sounding[kVoices];
  for (int v = 0; v < kVoices; ++v) sounding[v] = Music.Channel[v];
  QRVM_Stop();
  EXPECT_EQ(Music.QRVM_Playing, 0);
  for (int v = 0; v < kVoices; ++v) EXPECT_FALSE(hl.audio->ChannelState(sounding[v])->sounding) << v;
  for (int step = 0; step < 100; ++step) {
    hl.system->now_ms += 200;
    QRVM_Play();
  }
  for (int e = 0; e < kMusicSlots; ++e) EXPECT_EQ(Music.Channel[e], 0) << e;
}

TEST_F(MusicSequencerTest, VoicesWithoutASampleStaySilent) {
  // Only drum 1 of set 1: the other voices find empty entries.
  ASSERT_TRUE(platform::CreateDir(scratch + "kit"));
  asset_fixture::WriteBytes(scratch + "kit/d1-1.wav", asset_fixture::WavBytes(22050 * 5));
  LoadInstruments(scratch + "kit/");
  Start(Song("13", "qqqq", "q", "q", "q"));
  for (int step = 0; step < 8; ++step) {
    NextStep();
    EXPECT_EQ(Voice(kVoiceDrumA).sounding, Music.QRVM_Pattern[kVoiceDrumA][Music.QRVM_RowAt] == 1) << step;
    for (int v : {kVoiceDrumB, kVoiceBass, kVoiceMelody, kVoiceAccompany}) EXPECT_FALSE(Voice(v).sounding) << v;
  }
}

}  // namespace
