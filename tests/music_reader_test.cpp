// The song description reader and the instrument loader: headers, stretch lines, phrases,
// the phrase cap, instrument counts, seeding and refusing songs that cannot be played.
#include <gtest/gtest.h>

#include <string>

#include "music_fixture.h"
#include "state/debug_log.h"

namespace {

using music_fixture::Lines;
using music_fixture::Song;

// Checks what the song reader and the instrument loader leave in the global Music state. Some
// tests hand text straight to ReadSongLines; others write samples and a song into the scratch
// folder, call QRVM_Load and then QRVM_NewSong. Each read replaces the phrase counts and stretch
// modes of the one before, which lets a loop run case after case on the same Music. Phrase n of
// block s is stored at QRVM_Set[s * 1000 + n], with n starting at 1. SongFingerprint steps a
// started song forward and turns it into text, so that two runs can be compared.
class MusicReaderTest : public music_fixture::MusicTest {};

TEST_F(MusicReaderTest, HeadersSelectBlocksCaseInsensitively) {
  const struct {
    const char* header;
    int block;  // where the phrase after it lands; -1 nowhere
  } cases[] = {
      {"[DRUMS]", kDrums},     {"[drums]", kDrums},   {"[Drums]]", kDrums},   {"   [DRUMS]  ", kDrums},
      {"[chords]", kChords},   {"[BASS]", kBass},     {"[Melody]", kMelody},  {"[ACCOMPANY]", kAccompany},
      {"[DRUM]", -1},          {"[DRUMS] kit", -1},   {"[ DRUMS]", -1},       {"DRUMS", -1},
  };
  for (const auto& c : cases) {
    ReadSongLines(Lines(std::string(c.header) + "\n\"x\"\n"));
    // A block of -1 equals no s, so a rejected header expects every count to be 0. An extra
    // closing bracket is tolerated, but text after the bracket or a space before the name is not.
    for (int s = 0; s < kBlocks; ++s) EXPECT_EQ(Music.QRVM_Many[s], s == c.block ? 1 : 0) << c.header << " " << s;
    // After a valid header, an unknown one leaves that block current.
    ReadSongLines(Lines(std::string("[BASS]\n") + c.header + "\n\"y\"\n"));
    EXPECT_EQ(Music.QRVM_Many[c.block == -1 ? kBass : c.block], 1) << c.header;
  }
}

TEST_F(MusicReaderTest, StretchLinesSetTheModeOfTheCurrentBlock) {
  const struct {
    const char* line;
    int mode;
  } cases[] = {
      {"STRETCH RANDOM+", kStretchRandomPlus}, {"stretch random", kStretchRandom}, {"STRETCH=double", kStretchDouble},
      {"Stretch: false", kStretchFalse},       {"STRETCH", kStretchDefault},       {"STRETCH maybe", kStretchDefault},
      {"  stretchy=FALSE  ", kStretchFalse},   {"STRETC FALSE", kStretchDefault},  {"STRETCH RANDOM+ please", kStretchDefault},
  };
  for (const auto& c : cases) {
    ReadSongLines(Lines(std::string("[MELODY]\n") + c.line + "\n"));
    // The line has to begin with STRETCH, in any letter case, and the mode has to close it:
    // "STRETCH RANDOM+ please" falls back to the default.
    EXPECT_EQ(Music.QRVM_Stretch[kMelody], c.mode) << c.line;
    for (int s : {kDrums, kChords, kBass, kAccompany}) EXPECT_EQ(Music.QRVM_Stretch[s], kStretchDefault) << c.line;
  }
  // Before any header a stretch line changes nothing.
  ReadSongLines(Lines("STRETCH FALSE\n[DRUMS]\n"));
  for (int s = 0; s < kBlocks; ++s) EXPECT_EQ(Music.QRVM_Stretch[s], kStretchDefault);
}

TEST_F(MusicReaderTest, PhrasesKeepTheirInnerSpaces) {
  const struct {
    const char* line;
    const char* phrase;
  } cases[] = {
      {"\"1 2 3 4\"", "1 2 3 4"},
      {"   \"1020\"", "1020"},
      {"\" q w \"", " q w "},
      {"\"q\"w\"e\"", "qwe"},
      {"\"unmatched", "unmatched"},
      {"\"q\" ; a comment", "q ; a comment"},
      {"\"\"", ""},
      {"\t\"q  \"\r", "q  "},
  };
  for (const auto& c : cases) {
    ReadSongLines(Lines(std::string("[BASS]\n") + c.line + "\n"));
    ASSERT_EQ(Music.QRVM_Many[kBass], 1) << c.line;
    // Blanks outside the quotes are dropped, and so are the quote marks wherever they stand. All
    // the rest is the phrase, so a comment after it becomes part of it, and an empty phrase still
    // counts.
    EXPECT_EQ(Music.QRVM_Set[kBass * 1000 + 1], c.phrase) << c.line;
  }
  // Lines that are not phrases: before a header, a comment, a blank line.
  ReadSongLines(Lines("\"early\"\n[DRUMS]\n; \"comment\"\n\n  \n"));
  for (int s = 0; s < kBlocks; ++s) EXPECT_EQ(Music.QRVM_Many[s], 0);
}

TEST_F(MusicReaderTest, ABlockKeepsAtMost998Phrases) {
  std::string text = "[CHORDS]\n";
  for (int n = 1; n <= 1200; ++n) text += "\"" + std::to_string(n) + "\"\n";
  text += "[BASS]\n\"b\"\n";
  ReadSongLines(Lines(text));
  EXPECT_EQ(Music.QRVM_Many[kChords], kMaxPhrases);
  // Each phrase is its own number, so this shows that the first 998 are kept and not the last. A
  // phrase numbered 1000 would land in the next block's range.
  EXPECT_EQ(Music.QRVM_Set[kChords * 1000 + 998], "998");
  EXPECT_EQ(Music.QRVM_Set[kChords * 1000 + 999], "");
  EXPECT_EQ(Music.QRVM_Many[kBass], 1);
}

TEST_F(MusicReaderTest, InstrumentCountsComeFromTheFilesPresent) {
  WriteSamples({"d1-1", "d1-3", "d2-8", "bass1", "bass2", "lead1", "lead2", "lead3", "accompany1"});
  QRVM_Load();
  EXPECT_EQ(Music.QRVM_PatternHave[1], 2);
  EXPECT_EQ(Music.QRVM_PatternHave[2], 3);
  EXPECT_EQ(Music.QRVM_PatternHave[3], 1);
  // Samples have fixed entries: d1-n at n, d2-n at 10 + n, bass at 20 + n, lead at 30 + n and
  // accompany at 40 + n. A gap shifts nothing: d1-3 sits at 3 although d1-2 is absent.
  for (int e : {1, 3, 18, 21, 22, 31, 32, 33, 41}) EXPECT_NE(Music.QRVM_inst[e], 0) << e;
  for (int e : {0, 2, 4, 8, 11, 17, 23, 34, 42, 49}) EXPECT_EQ(Music.QRVM_inst[e], 0) << e;
  // A damaged sample leaves its entry empty but still counts as present; loading again
  // replaces every sound instead of piling them up.
  ASSERT_TRUE(platform::SaveFileAtomically(scratch + "music/bass3.wav", "RIFF junk"));
  const int loaded = hl.audio->sounds_loaded();
  QRVM_Load();
  EXPECT_EQ(Music.QRVM_PatternHave[1], 3);
  EXPECT_EQ(Music.QRVM_inst[23], 0);
  // The damaged file adds no sound and the reload drops the earlier ones, so the total stays the
  // same.
  EXPECT_EQ(hl.audio->sounds_loaded(), loaded);
}

TEST_F(MusicReaderTest, NewSongSeedsAndTimesTheSong) {
  WriteFullKit();
  QRVM_Load();
  WriteSong("t", Song("1020", "qrtq", "q", "w", "e"));
  hl.system->now_ms = 5000;
  QRVM_NewSong("t", 77, 250);
  EXPECT_EQ(Music.QRVM_Playing, 1);
  EXPECT_EQ(Music.QRVM_SongSeed, 77);
  EXPECT_EQ(Music.QRVM_Tempo, 125);  // a 64-step pattern lasts 8 seconds
  // The third argument is added whole to the clock for the first beat, 5000 + 250, while a step
  // takes half of it. The half is cut to whole milliseconds, so 251 below also gives 125.
  EXPECT_EQ(Music.QRVM_BeatAt, 5250);
  EXPECT_FLOAT_EQ(Music.QRVM_StereoSeperation, 0.3f);
  EXPECT_EQ(Music.QRVM_SongAt, 0);
  EXPECT_EQ(Music.QRVM_PatternAt, 1);
  // -1 stands before the first step, so the first beat plays row 0.
  EXPECT_EQ(Music.QRVM_RowAt, -1);
  QRVM_NewSong("t", 77, 251);
  EXPECT_EQ(Music.QRVM_Tempo, 125);
}

// The progressions, instruments, mute decisions and patterns of the first `count` patterns.
std::string SongFingerprint(int count) {
  std::string out;
  for (int p = 0; p < count; ++p) {
    // Starting a song already generates its first pattern, so only later rounds advance. The song
    // is left moved on, and a second fingerprint needs a new QRVM_NewSong.
    if (p > 0) QRVM_NextPattern();
    out += Music.QRVM_Chord + "|";
    for (int k = 1; k <= 3; ++k) out += std::to_string(Music.QRVM_PatternUse[k]);
    for (int v = 0; v < kVoices; ++v) out += std::to_string(Music.QRVM_Mute[v]);
    for (int v = 0; v < kVoices; ++v)
      for (float x : Music.QRVM_Pattern[v]) out += std::to_string(x) + ",";
  }
  return out;
}

TEST_F(MusicReaderTest, TheSameSeedGivesTheSameSongAndTheClockSeedDiffers) {
  WriteSamples({"bass1", "bass2", "bass3", "lead1", "lead2", "accompany1", "accompany2"});
  QRVM_Load();
  WriteSong("t", "[DRUMS]\n\"1020\"\n\"3333\"\n\"10\"\n[CHORDS]\n\"qrtq\"\n\"qqrrttqq\"\n\"rtqq\"\n"
                 "[BASS]\nSTRETCH RANDOM+\n\"q t \"\n\"qqi\"\n[MELODY]\n\"ewqw\"\n\"tyi\"\n[ACCOMPANY]\n\"qet\"\n\"tq\"\n");
  QRVM_NewSong("t", 12345, 250);
  const std::string first = SongFingerprint(40);
  // The clock moves between the two starts to show that a given seed alone decides the song.
  hl.system->now_ms += 777;
  QRVM_NewSong("t", 12345, 250);
  EXPECT_EQ(SongFingerprint(40), first);
  QRVM_NewSong("t", 12346, 250);
  EXPECT_NE(SongFingerprint(40), first);

  hl.system->now_ms = 90001;
  QRVM_NewSong("t", -1, 250);
  // Seed -1 takes the clock in milliseconds, and the value is kept in QRVM_SongSeed, from which
  // the same song can be started again.
  EXPECT_EQ(Music.QRVM_SongSeed, 90001);
  const std::string by_clock = SongFingerprint(40);
  hl.system->now_ms = 90002;
  QRVM_NewSong("t", -1, 250);
  EXPECT_EQ(Music.QRVM_SongSeed, 90002);
  const std::string next_clock = SongFingerprint(40);
  EXPECT_NE(next_clock, by_clock);
  // A clock seed gives the song of that seed.
  QRVM_NewSong("t", 90002, 250);
  EXPECT_EQ(SongFingerprint(40), next_clock);
}

TEST_F(MusicReaderTest, SongsThatCannotBePlayedAreRefusedAndSaySo) {
  WriteFullKit();
  QRVM_Load();
  const struct {
    const char* name;
    std::string text;
    const char* says;  // in Debug.txt; nullptr when the song plays
  } cases[] = {
      {"good", Song("1", "q", "q", "q", "q"), nullptr},
      {"empty chord phrase beside a real one", Song("1", "q", "q", "q", "q") + "[CHORDS]\n\"\"\n", nullptr},
      {"no drums", "[CHORDS]\n\"q\"\n[BASS]\n\"q\"\n[MELODY]\n\"q\"\n[ACCOMPANY]\n\"q\"\n", "no phrase in [DRUMS]"},
      {"no accompaniment", "[DRUMS]\n\"1\"\n[CHORDS]\n\"q\"\n[BASS]\n\"q\"\n[MELODY]\n\"q\"\n", "no phrase in [ACCOMPANY]"},
      {"empty bass phrase", Song("1", "q", "", "q", "q"), "an empty phrase (number 1) in [BASS]"},
      {"empty drum phrase", Song("1", "q", "q", "q", "q") + "[DRUMS]\n\"\"\n", "an empty phrase (number 2) in [DRUMS]"},
      {"only empty chords", Song("1", "", "q", "q", "q"), "no phrase in [CHORDS]"},
      {"headers only", "[DRUMS]\n[CHORDS]\n[BASS]\n[MELODY]\n[ACCOMPANY]\n", "no phrase in [DRUMS]"},
      {"empty file", "", "no phrase in [DRUMS]"},
      {"binary", std::string("\x00\xff\x01[\x7f\"\x80\n\x00", 10), "no phrase in [DRUMS]"},
      {"stretch lines without a block", "STRETCH FALSE\nstretch double\n", "no phrase in [DRUMS]"},
  };
  for (const auto& c : cases) {
    OpenDebugLog();
    WriteSong("s", c.text);
    QRVM_NewSong("s", 1, 250);
    CloseDebugLog();
    const std::string log = testing_support::ReadText("Debug.txt");
    if (c.says) {
      EXPECT_EQ(Music.QRVM_Playing, 0) << c.name;
      // With several blocks empty, the log names the first in block order: a song of bare headers
      // reports [DRUMS]. Phrase numbers run on across repeated headers, so the empty phrase under
      // a second [DRUMS] is number 2. An empty chord phrase is refused only when no filled one
      // stands beside it.
      EXPECT_NE(log.find(std::string("Song not played : music/s.ini : ") + c.says), std::string::npos) << c.name << log;
    } else {
      EXPECT_EQ(Music.QRVM_Playing, 1) << c.name;
      EXPECT_EQ(log.find("Song not played"), std::string::npos) << c.name;
    }
  }
  // A missing file: nothing plays, and the song before it stops too (its phrases are gone).
  WriteSong("s", Song("1", "q", "q", "q", "q"));
  QRVM_NewSong("s", 1, 250);
  // Unless a song is playing here, the 0 expected below would prove nothing.
  ASSERT_EQ(Music.QRVM_Playing, 1);
  QRVM_NewSong("nothing", 1, 250);
  EXPECT_EQ(Music.QRVM_Playing, 0);
  for (int s = 0; s < kBlocks; ++s) EXPECT_EQ(Music.QRVM_Many[s], 0);
}

TEST_F(MusicReaderTest, HugeLinesAndThousandsOfPhrasesStayPlayable) {
  WriteFullKit();
  QRVM_Load();
  std::string text = Song("1020", "qrtq", "q", "w", "e");
  text += "[MELODY]\n\"" + std::string(1 << 20, 'q') + "\"\n[DRUMS]\n";
  for (int n = 0; n < 5000; ++n) text += "\"1\"\n";
  WriteSong("big", text);
  QRVM_NewSong("big", 3, 250);
  EXPECT_EQ(Music.QRVM_Playing, 1);
  EXPECT_EQ(Music.QRVM_Many[kDrums], kMaxPhrases);
  // The progression qrtq lasts one pattern, so each call picks phrases anew and the one of 1048576
  // notes can come up; getting through 50 patterns is the check.
  for (int p = 0; p < 50; ++p) QRVM_NextPattern();
}

}  // namespace
