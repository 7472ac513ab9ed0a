// Pattern generation: the note table, stretching, how phrases fill the 64 steps, the unmute
// rules and the exact order in which the generator is drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "music_fixture.h"
#include "state/app.h"
#include "state/random.h"

namespace {

using music_fixture::Lines;
using music_fixture::Song;

class MusicPatternsTest : public music_fixture::MusicTest {
 protected:
  // Reads `text` and starts it without the file system; instrument counts as given.
  void Start(const std::string& text, int seed, int have = 1) {
    SetInstrumentCounts(have, have, have);
    ReadSongLines(Lines(text));
    ASSERT_EQ(SongProblem(), "");
    StartSong(seed, 250);
  }
};

TEST(MusicNotes, TheNoteTableInBothCases) {
  const struct {
    const char* note;
    float value;
  } cases[] = {
      {"q", 1.0f},     {"Q", 1.0f},     {"z", 0.0f},     {"Z", 0.0f},    {".", 0.0f},     {"-", 0.0f},
      {"", 0.0f},      {" ", 0.0f},     {"s", 0.5295f},  {"S", 0.5295f}, {"x", 0.561f},   {"d", 0.5945f},
      {"c", 0.63f},    {"v", 0.6675f},  {"g", 0.707f},   {"b", 0.749f},  {"h", 0.7935f},  {"n", 0.841f},
      {"j", 0.891f},   {"m", 0.944f},   {"2", 1.059f},   {"w", 1.122f},  {"3", 1.189f},   {"e", 1.26f},
      {"r", 1.335f},   {"5", 1.414f},   {"t", 1.498f},   {"T", 1.498f},  {"6", 1.587f},   {"y", 1.682f},
      {"7", 1.782f},   {"u", 1.888f},   {"i", 2.0f},     {"9", 2.118f},  {"o", 2.244f},   {"0", 2.378f},
      {"p", 2.52f},    {"[", 2.67f},    {"=", 2.828f},   {"]", 2.996f},  {"1", 0.0f},     {"a", 0.0f},
      {"{", 0.0f},     {"qz", 1.0f},
  };
  // The comparison is exact, so the table needs the very same float values. Of a longer text the
  // first character decides: "qz" gives 1.
  for (const auto& c : cases) EXPECT_EQ(QRVM_NoteVal(c.note), c.value) << "'" << c.note << "'";
}

TEST(MusicNotes, StretchingByModeAndDraw) {
  const struct {
    int mode;
    int times[3];  // for fs 0, 1, 2
  } cases[] = {
      {kStretchDefault, {1, 1, 1}},   {kStretchFalse, {0, 0, 0}},  {kStretchRandom, {0, 1, 1}},
      {kStretchRandomPlus, {0, 1, 2}}, {kStretchDouble, {2, 2, 2}},
  };
  for (const auto& c : cases)
    for (int fs = 0; fs <= 2; ++fs) EXPECT_EQ(StretchTimes(c.mode, fs), c.times[fs]) << c.mode << " " << fs;
  // Each stretch puts a space after every character, so the length doubles each time: 3 characters
  // become 6, then 12.
  EXPECT_EQ(Stretched("123", 0), "123");
  EXPECT_EQ(Stretched("123", 1), "1 2 3 ");
  EXPECT_EQ(Stretched("123", 2), "1   2   3   ");
  EXPECT_EQ(Stretched("", 2), "");
}

TEST(MusicRandom, SkippingEqualsDrawing) {
  for (int64_t n : {0, 1, 2, 7, 100, 40013}) {
    SeedRnd(987654);
    for (int64_t k = 0; k < n; ++k) Rand(0, 1000);
    // Comparing the state instead of a drawn value shows that all later draws agree too.
    const int64_t drawn = Rng.s;
    SeedRnd(987654);
    SkipRnd(n);
    EXPECT_EQ(Rng.s, drawn) << n;
  }
}

TEST_F(MusicPatternsTest, Drum1020WithAndWithoutStretching) {
  const struct {
    const char* stretch;
    int every, snare_at;  // drum 1 every `every` steps from 0, drum 2 from `snare_at`
  } cases[] = {{"STRETCH FALSE", 4, 2}, {"", 8, 4}};
  for (const auto& c : cases) {
    Start(Song("1020", "qqqq", "q", "q", "q", c.stretch), 5);
    for (int v : {kVoiceDrumA, kVoiceDrumB})
      for (int r = 0; r < kPatternSteps; ++r) {
        // Unstretched, 1020 repeats every 4 steps with drum 2 at step 2. The default stretches it
        // once to 8 steps with drum 2 at step 4, so step 12 gives 12 % 8 = 4 and expects 2.
        const float want = r % c.every == 0 ? 1.0f : r % c.every == c.snare_at ? 2.0f : 0.0f;
        EXPECT_EQ(Music.QRVM_Pattern[v][r], want) << c.stretch << " voice " << v << " step " << r;
      }
  }
}

TEST_F(MusicPatternsTest, ABassPhraseRunsOnAcrossThePatternsOfAProgression) {
  std::string bass;
  // 48 does not divide 64, so a phrase that runs on can be told from one that restarts with each
  // pattern.
  for (int k = 0; k < 48; ++k) bass += "qwertyuiop"[k % 10];
  Start(Song("1", "qqqqrrrr", bass, "q", "q"), 9);
  ASSERT_EQ(Music.QRVM_Chord, "qqqqrrrr");
  for (int r = 0; r < kPatternSteps; ++r) EXPECT_EQ(Music.QRVM_Pattern[kVoiceBass][r], NoteValue(bass[r % 48])) << r;
  QRVM_NextPattern();
  ASSERT_EQ(Music.QRVM_PatternAt, 2);
  // The first pattern used 64 steps and 64 % 48 = 16, so this one opens on 'u' (1.888); a restart
  // would give 'q' (1.0).
  EXPECT_EQ(Music.QRVM_Pattern[kVoiceBass][0], NoteValue(bass[16]));
  for (int r = 0; r < kPatternSteps; ++r) EXPECT_EQ(Music.QRVM_Pattern[kVoiceBass][r], NoteValue(bass[(64 + r) % 48])) << r;
  // The next progression starts the phrase again; the drums restart every pattern.
  QRVM_NextPattern();
  EXPECT_EQ(Music.QRVM_PatternAt, 1);
  EXPECT_EQ(Music.QRVM_Pattern[kVoiceBass][0], NoteValue(bass[0]));
}

TEST_F(MusicPatternsTest, TwoDrumPhrasesRepeatWithTheirOwnLengths) {
  const std::string text = "[DRUMS]\nSTRETCH FALSE\n\"12304\"\n\"56781234\"\n[CHORDS]\n\"qqqq\"\n"
                           "[BASS]\n\"q\"\n[MELODY]\n\"q\"\n[ACCOMPANY]\n\"q\"\n";
  int seed = 0;
  // The phrases are 5 and 8 characters long, so unequal sizes mean the two loops got different
  // phrases. Seeds are tried from 1 to at most 100 until that happens.
  do {
    Start(text, ++seed);
  } while (Music.QRVM_DrumloopA.size() == Music.QRVM_DrumloopB.size() && seed < 100);
  ASSERT_NE(Music.QRVM_DrumloopA.size(), Music.QRVM_DrumloopB.size());
  const std::string* loops[2] = {&Music.QRVM_DrumloopA, &Music.QRVM_DrumloopB};
  for (int v : {kVoiceDrumA, kVoiceDrumB})
    for (int r = 0; r < kPatternSteps; ++r) {
      // The voice number is the index into loops, which works only while drum A is 0 and drum B is
      // 1.
      const std::string& loop = *loops[v];
      EXPECT_EQ(Music.QRVM_Pattern[v][r], static_cast<float>(loop[r % loop.size()] - '0')) << v << " " << r;
    }
}

TEST_F(MusicPatternsTest, NeverBothDrumsNorBothBassAndMelodyMuted) {
  const std::string text = Song("1", "qqqq", "q", "q", "q");
  int accompaniment_muted = 0, progressions = 0;
  for (int seed = 1; seed <= 20; ++seed) {
    Start(text, seed);
    // Four chord letters fill one pattern, so each QRVM_NextPattern starts a new progression with
    // new mutes; 20 seeds of 30 give 600 samples.
    for (int p = 0; p < 30; ++p, QRVM_NextPattern()) {
      ++progressions;
      EXPECT_FALSE(Music.QRVM_Mute[kVoiceDrumA] == 1 && Music.QRVM_Mute[kVoiceDrumB] == 1) << seed << " " << p;
      EXPECT_FALSE(Music.QRVM_Mute[kVoiceBass] == 1 && Music.QRVM_Mute[kVoiceMelody] == 1) << seed << " " << p;
      accompaniment_muted += Music.QRVM_Mute[kVoiceAccompany];
      for (int slot = 0; slot < kMusicSlots; ++slot) {
        EXPECT_TRUE(Music.QRVM_MuteAheadGo[slot] == 1 || Music.QRVM_MuteAheadGo[slot] == 2);
        EXPECT_TRUE(Music.QRVM_MuteAhead[slot] == 0 || Music.QRVM_MuteAhead[slot] == 1);
      }
    }
  }
  // The accompaniment may stay muted: about half the progressions.
  EXPECT_GT(accompaniment_muted, progressions / 4);
  EXPECT_LT(accompaniment_muted, progressions * 3 / 4);
}

// The pickers, redone by hand from the generator: seed, discarded draws, the entry drawn.
TEST_F(MusicPatternsTest, PickersDrawInTheirOrder) {
  std::string text = "[DRUMS]\n\"1\"\n[CHORDS]\n";
  for (int n = 1; n <= 50; ++n) text += "\"q" + std::to_string(n) + "\"\n";
  text += "[BASS]\n\"q\"\n[MELODY]\n\"q\"\n[ACCOMPANY]\n\"q\"\n";
  Start(text, 4321);
  const struct {
    int song_at, pattern_at, skip;
  } cases[] = {{0, 1, 13}, {7, 2, 13}, {250, 1, 3}, {10000, 3, 29}};
  for (const auto& c : cases) {
    SetSongPosition(c.song_at, c.pattern_at);
    SeedRnd(static_cast<int32_t>(4321u * 1024u + static_cast<uint32_t>(c.pattern_at + c.song_at + c.skip)));
    for (int k = 0; k < c.song_at * 4 + c.skip; ++k) Rand(0, 1000);
    const std::string want = "q" + std::to_string(Rand(1, 50));
    EXPECT_EQ(QRVM_Chords(c.skip), want) << c.song_at;
  }
  // The first progression: the instruments are drawn first, from the position's seed.
  SetInstrumentCounts(8, 8, 8);
  SetSongPosition(11, 99);
  SeedRnd(static_cast<int32_t>(4321u * 1024u + 110u));
  const int use[3] = {Rand(1, 8), Rand(1, 8), Rand(1, 8)};
  QRVM_NextPattern();
  EXPECT_EQ(Music.QRVM_SongAt, 12);
  EXPECT_EQ(Music.QRVM_PatternAt, 1);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(Music.QRVM_PatternUse[k], use[k - 1]) << k;
}

TEST_F(MusicPatternsTest, ShortAndEmptyProgressionsAreReplacedEveryPattern) {
  for (const char* chords : {"qr", "qrtqr"}) {
    Start(Song("1", chords, "q", "q", "q"), 2);
    for (int p = 0; p < 5; ++p) {
      QRVM_NextPattern();
      // Only whole groups of four letters add patterns, with one as the minimum: 2 and 5 letters
      // both last a single pattern.
      EXPECT_EQ(Music.QRVM_PatternAt, 1) << chords;
    }
  }
  // A seed whose first progression is empty: 1 in 2 picks (0 or 1 of a single empty phrase).
  Start(Song("1", "q", "q", "q", "q") + "[CHORDS]\n\"\"\n", 1);
  // Nothing is compared here; the check is that generation gets through with an empty phrase in
  // the chord list.
  for (int p = 0; p < 20; ++p) QRVM_NextPattern();
}

// The shipped songs are written in a key: every note any seed plays, transposed by its
// chord, falls on the scale (C major for title and stroll, C minor for quarry).
TEST_F(MusicPatternsTest, ShippedSongsStayInTheirKeys) {
  const std::string dir = std::string(VORNIC_SOURCE_DIR) + "/assets/Files/" + GameFolder() + "music/";
  const struct {
    const char* track;
    std::set<int> scale;  // pitch classes above C
  } cases[] = {{"title", {0, 2, 4, 5, 7, 9, 11}}, {"stroll", {0, 2, 4, 5, 7, 9, 11}}, {"quarry", {0, 2, 3, 5, 7, 8, 10}}};
  for (const auto& c : cases) {
    CountInstruments(dir);
    ASSERT_EQ(ReadSongFile(dir + c.track + ".ini"), "") << c.track;
    int notes = 0;
    for (int seed = 1; seed <= 10; ++seed) {
      StartSong(seed, 250);
      for (int p = 0; p < 40; ++p, QRVM_NextPattern()) {
        for (int r = 0; r < kPatternSteps; ++r) {
          const size_t letter = static_cast<size_t>((Music.QRVM_PatternAt - 1) * 4 + r / 16);
          const float chord = letter < Music.QRVM_Chord.size() ? NoteValue(Music.QRVM_Chord[letter]) : 0;
          for (int v : {kVoiceBass, kVoiceMelody, kVoiceAccompany}) {
            const float rate = Music.QRVM_Pattern[v][r] * chord;
            if (rate == 0) continue;
            const double semitones = 12 * std::log2(rate);
            EXPECT_NEAR(semitones, std::round(semitones), 0.05) << c.track;  // in tune
            const int pitch_class = ((static_cast<int>(std::lround(semitones)) % 12) + 12) % 12;
            EXPECT_TRUE(c.scale.count(pitch_class)) << c.track << " seed " << seed << " pattern " << p << " voice " << v
                                                    << " chord " << Music.QRVM_Chord << " class " << pitch_class;
            ++notes;
          }
        }
      }
    }
    EXPECT_GT(notes, 1000) << c.track;
  }
}

}  // namespace
