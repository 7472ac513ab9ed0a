// The maintenance tool's output, from the real executable: what a forged score file can make
// it print, and the limits of its word lookup.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "functions/score_keys.h"
#include "functions/scores.h"
#include "game/replay.h"
#include "game/world.h"
#include "music/music_state.h"
#include "music/patterns.h"
#include "music/song_reader.h"
#include "platform/files.h"
#include "state/app.h"
#include "support/bot_player.h"
#include "support/fixture.h"

namespace {

// A status of -1 means no exit code was had: the pipe could not be opened, or the tool was ended
// by a signal.
struct ToolRun {
  std::string out;
  std::string err;  // when asked for
  int status = -1;
};

// Runs vornic-tool with `args` (already quoted for the shell); stderr is left out, or kept in
// `err_file` and returned.
ToolRun RunTool(const std::string& args, const std::string& err_file = "") {
  ToolRun run;
  // The path is put in single quotes for the shell, so `err_file` must not contain one itself;
  // `args` has to carry its own quotes in the same way.
  const std::string err = err_file.empty() ? "/dev/null" : "'" + err_file + "'";
  std::FILE* pipe =
      popen((std::string("'") + VORNIC_TOOL + "' " + args + " 2>" + err).c_str(), "r");
  if (!pipe) return run;
  // Output is collected by byte count, not as a C string, so a zero byte printed by the tool would
  // reach the checks instead of cutting the text short.
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  // pclose waits for the tool to end, so `err_file` is complete by the time it is read below.
  // Reading it earlier could give a part of the text.
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!err_file.empty()) run.err = testing_support::ReadText(err_file);
  return run;
}

class VornicToolTest : public testing_support::HeadlessTest {};

TEST_F(VornicToolTest, ScoresEscapeEveryByteOutsidePrintableAscii) {
  GetUniqueKey();
  Scores record;
  // The name ends in a backslash followed by the plain text x41. The tool must escape that
  // backslash too, as \x5C, or the result would look just like an escaped letter A.
  record.Score = 7;
  // A name's leading control bytes are trimmed when the file is read; inner ones stay.
  record.Name = "x\x1b]0;pwned\x07\ndropped 9\r\xe9\\x41";
  record.Timestamp = 1;
  // The account line is scrambled with RegKey, the record line with Scramble's default. Their line
  // feeds are inside the scrambled text, so they belong to the account name and the record's name;
  // only the "\r\n" outside ends a line of the file. Of the account text, the part from "|" on is
  // not expected in the output.
  const std::string file = Scramble("evil\naccount root|secret", RegKey) + "\r\n" +
                           Scramble(RecordText(record)) + "\r\n";
  ASSERT_TRUE(platform::SaveFileAtomically(scratch + "forged.dat", file));

  const ToolRun run = RunTool("scores '" + scratch + "forged.dat'");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "account evil\\x0Aaccount root\n"
            "7|x\\x1B]0;pwned\\x07\\x0Adropped 9\\x0D\\xE9\\x5Cx41|0|1|0|0|0|0 best=" +
                BestValues(record, ",") + "\n");
  // Bytes from 0x80 up fail on either kind of char: a signed one is negative and so below 0x20, an
  // unsigned one is above 0x7E. The cast makes a failure show the byte's number and not the raw
  // character.
  for (char c : run.out) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7E)) << static_cast<int>(c);
}

TEST_F(VornicToolTest, WordsStreamsWithinTheLookupsLimits) {
  const ToolRun star = RunTool("words 'c?t*'");
  EXPECT_EQ(star.status, 0);
  // Five words of three letters and a line feed make the 20 characters. They come first because
  // the star stands for no letters before it stands for one or more; the longer matches after them
  // are not compared.
  EXPECT_EQ(star.out.substr(0, 20), "CAT\nCIT\nCOT\nCUT\nCWT\n");

  // The first two have four stars, the third has 19 letters where the longest word the bank can
  // hold has 18. A refusal is status 2 with nothing on standard output, so no partial list is
  // printed before it.
  for (const char* refused : {"'****'", "'A*B*C*D*'", "'ABCDEFGHIJKLMNOPQRS'"}) {
    const ToolRun run = RunTool(std::string("words ") + refused);
    EXPECT_EQ(run.status, 2) << refused;
    EXPECT_EQ(run.out, "") << refused;
  }
}

// The shipped song files, beside their instruments.
const std::string kSongs = std::string(VORNIC_SOURCE_DIR) + "/assets/Files/" + GameFolder() + "music/";

TEST_F(VornicToolTest, SongPrintsThePatternsTheEngineBuilds) {
  // The arguments after the file are the seed, 5, and the number of patterns, 3. The seed must be
  // the one given to StartSong below, or the two listings differ.
  const ToolRun run = RunTool("song '" + kSongs + "quarry.ini' 5 3");
  ASSERT_EQ(run.status, 0);
  // The same song built here, printed as the tool prints it.
  CountInstruments(kSongs);
  ASSERT_EQ(ReadSongFile(kSongs + "quarry.ini"), "");
  StartSong(5, 250);
  std::string want;
  char line[128];
  for (int p = 1; p <= 3; ++p) {
    // StartSong already leaves the first pattern in Music, so the engine is moved on only from the
    // second one. An advance at p = 1 would shift the whole listing by one pattern.
    if (p > 1) QRVM_NextPattern();
    want += "pattern " + std::to_string(p) + " chord " + Music.QRVM_Chord + " use";
    for (int k = 1; k <= 3; ++k) want += " " + std::to_string(Music.QRVM_PatternUse[k]);
    want += " mute";
    for (int v = 0; v < 5; ++v) want += " " + std::to_string(Music.QRVM_Mute[v]);
    want += "\n";
    for (int r = 0; r < 64; ++r) {
      const float* step[5];
      // The pattern is stored voice first and step second, while a printed line holds one step
      // across the five voices. The first two voices print as whole numbers, the other three with
      // four decimals; HeardMelodies below depends on this column order.
      for (int v = 0; v < 5; ++v) step[v] = &Music.QRVM_Pattern[v][r];
      std::snprintf(line, sizeof line, "%d %d %d %.4f %.4f %.4f\n", r, static_cast<int>(*step[0]),
                    static_cast<int>(*step[1]), *step[2], *step[3], *step[4]);
      want += line;
    }
  }
  EXPECT_EQ(run.out, want);
  // A second run with the same seed must print the same bytes, so nothing but the arguments and
  // the song file may steer the choices.
  EXPECT_EQ(RunTool("song '" + kSongs + "quarry.ini' 5 3").out, run.out);
}

TEST_F(VornicToolTest, ReplayPrintsWhereAReplayGetsToAndJudgesItsHeader) {
  // Easy level 1 walked to its exit, then into a hole on level 2.
  const std::string walk =
      testing_support::ReadText(std::string(VORNIC_SOURCE_DIR) + "/fuzz/seeds/replay/walk.rpl");
  const ReadReplay read = DecodeReplay(walk);
  ASSERT_EQ(read.error, "");
  // Only the header's score is changed, from 4400 to 9000; the recorded play stays the same. The
  // tool therefore still prints the true 4400 on standard output, and reports the disagreement
  // through status 3 and stderr.
  Replay forged = read.replay;
  forged.score = 9000;
  Replay other_rules = read.replay;
  // One above the current number is a version this build does not play. The expected message below
  // spells the numbers out as 2 and 1, so it has to be edited whenever kReplayRules changes.
  other_rules.rules = kReplayRules + 1;
  const struct {
    const char* name;
    std::string bytes;
    int status;
    const char* out;
    // An empty string is found in any text, so the "true" case puts no condition on stderr.
    const char* err;  // a part of what stderr says
  } cases[] = {
      {"true", walk, 0, "score 4400 level 2 steps 384 seconds 6.40\n", ""},
      {"forged", EncodeReplay(forged), 3, "score 4400 level 2 steps 384 seconds 6.40\n",
       "the header says score 9000 level 2 steps 384"},
      {"other rules", EncodeReplay(other_rules), 1, "", "play rules 2, this build plays rules 1"},
      {"cut short", walk.substr(0, 20), 1, "", "damaged"},
  };
  for (const auto& c : cases) {
    // Case names such as "other rules" put a space in the file name, which is why the path is
    // quoted on the command line.
    const std::string file = scratch + c.name + ".rpl";
    ASSERT_TRUE(platform::SaveFileAtomically(file, c.bytes));
    const ToolRun run = RunTool("replay '" + file + "'", scratch + "err.txt");
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.name << ": " << run.err;
  }
  // The two failures are kept apart: status 1 for a file that cannot be used, status 2 for a
  // command line that is wrong.
  EXPECT_EQ(RunTool("replay '" + scratch + "missing.rpl'").status, 1);
  EXPECT_EQ(RunTool("replay").status, 2);
}

TEST_F(VornicToolTest, ReplayNamesTheDayOfADailyRun) {
  const Replay daily = testing_support::BotReplayOf(NewDailyWorld(20270103), 7, 3000);
  const std::string file = scratch + "daily.rpl";
  ASSERT_TRUE(platform::SaveFileAtomically(file, EncodeReplay(daily)));
  const ToolRun run = RunTool("replay '" + file + "'");
  EXPECT_EQ(run.status, 0);
  const std::string tail = " daily 2027-01-03\n";
  ASSERT_GE(run.out.size(), tail.size());
  EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail) << run.out;
  EXPECT_EQ(run.out.rfind("score " + std::to_string(daily.score) + " level ", 0), 0u) << run.out;
}

TEST_F(VornicToolTest, DailyPrintsTheDaysSeedAndFirstLevelAndRefusesNonDays) {
  const ToolRun day = RunTool("daily 2027-01-03");
  EXPECT_EQ(day.status, 0);
  EXPECT_EQ(day.out.rfind("daily 2027-01-03 seed ", 0), 0u) << day.out;
  EXPECT_EQ(RunTool("daily 2027-01-03").out, day.out);
  // After its first line, the level as `vornic-tool level` prints one.
  const std::string level = day.out.substr(day.out.find('\n') + 1);
  EXPECT_EQ(level.rfind("start ", 0), 0u) << level;
  EXPECT_EQ(level.size(), RunTool("level 1 1").out.size());
  EXPECT_NE(level, RunTool("level 1 1").out);
  const std::string leap = RunTool("daily 2028-02-29").out;
  EXPECT_NE(leap.substr(leap.find('\n') + 1), level);
  const struct {
    const char* arg;
    int status;
    const char* err;
  } refused[] = {
      {"2027-02-30", 1, "2027-02-30 is not a date"},
      {"2027-13-01", 1, "2027-13-01 is not a date"},
      {"2027-02-29", 1, "is not a date"},
      {"garbage", 1, "garbage is not a date"},
      {"", 2, "usage"},
  };
  for (const auto& c : refused) {
    const ToolRun run = RunTool(std::string("daily ") + c.arg, scratch + "err.txt");
    EXPECT_EQ(run.status, c.status) << c.arg;
    EXPECT_EQ(run.out, "") << c.arg;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.arg << ": " << run.err;
  }
}

TEST_F(VornicToolTest, SongAndRenderRefuseBadArgumentsAndUnplayableFiles) {
  // The file exists and has section headers but nothing under them, so it gets past opening and
  // must be turned down for its content, with status 1 and not 2.
  ASSERT_TRUE(platform::SaveFileAtomically(scratch + "headers.ini", "[DRUMS]\n[CHORDS]\n"));
  const std::string good = "'" + kSongs + "title.ini'";
  const struct {
    std::string args;
    int status;
  } cases[] = {
      {"song", 2},
      {"song " + good + " 1", 2},
      {"song " + good + " -1 3", 2},
      {"song " + good + " 1 0", 2},
      {"song " + good + " x 3", 2},
      {"song " + good + " 1 3 more", 2},
      {"song '" + scratch + "headers.ini' 1 3", 1},
      {"song '" + scratch + "missing.ini' 1 3", 1},
      {"render " + good + " 1 0 '" + scratch + "o.wav'", 2},
      {"render " + good + " 1 3601 '" + scratch + "o.wav'", 2},
      {"render " + good + " -2 1 '" + scratch + "o.wav'", 2},
      {"render '" + scratch + "headers.ini' 1 1 '" + scratch + "o.wav'", 1},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_EQ(run.out, "") << c.args;
  }
  // The render cases all name the same o.wav, so one look after the loop covers them: none may
  // leave an output file behind.
  EXPECT_EQ(platform::FileType(scratch + "o.wav"), 0);
}

TEST_F(VornicToolTest, RenderWritesTheSameSoundEveryTime) {
  // The text ends inside an open single quote; each use below adds the file name and the closing
  // quote.
  const std::string args = "render '" + kSongs + "stroll.ini' 9 3 '" + scratch;
  ASSERT_EQ(RunTool(args + "a.wav'").status, 0);
  ASSERT_EQ(RunTool(args + "b.wav'").status, 0);
  const auto a = platform::ReadBytes(scratch + "a.wav");
  const auto b = platform::ReadBytes(scratch + "b.wav");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(*a == *b);
  // A frame is two channels of two bytes, so three seconds take 3 * 44100 * 4 = 529200 bytes after
  // the 44-byte header.
  ASSERT_EQ(a->size(), 44u + 3u * 44100 * 4);  // 3 seconds of 16-bit stereo
  EXPECT_EQ(std::string(a->begin(), a->begin() + 4), "RIFF");
  // WAV numbers are stored low byte first. The shift binds tighter than the |, so the second byte
  // is moved up by eight bits before the two are joined.
  auto u16 = [&](size_t at) { return (*a)[at] | (*a)[at + 1] << 8; };
  EXPECT_EQ(u16(22), 2);                                // stereo
  EXPECT_EQ(u16(24) | u16(26) << 16, 44100);            // frames per second
  EXPECT_EQ(u16(34), 16);                               // bits
  // The first quarter second is the pause before the first step; then music sounds.
  int loud = 0;
  // The count starts 88200 bytes into the sound, which is half a second at 176400 bytes per second
  // and so well past the pause. It steps by two bytes, taking the samples of both channels; the
  // cast to int16_t brings back their sign.
  for (size_t at = 44 + 44100 * 4 / 2; at + 1 < a->size(); at += 2)
    loud += std::abs(static_cast<int16_t>(u16(at))) > 1000;
  EXPECT_GT(loud, 1000);
}

// The shipped songs at the default volumes, as rendered by the game's own mixer: loud enough
// to be heard (about -20 dBFS RMS), with room above the peaks and no sample at full scale.
TEST_F(VornicToolTest, ShippedSongsRenderAtTheirLevelWithoutClipping) {
  // Decibels are relative to 32768: an RMS of -20 is a sample value of about 3277, and the -1 peak
  // ceiling is about 29205.
  constexpr double kRmsLow = -23, kRmsHigh = -17, kPeakCeiling = -1;  // dBFS
  for (const char* song : {"title", "stroll", "quarry"}) {
    for (int seed : {1, 4}) {
      // Both seeds of a song write to this one path, so the second render replaces the first. Each
      // file must be read before the next run.
      const std::string out = scratch + song + ".wav";
      ASSERT_EQ(RunTool("render '" + kSongs + song + ".ini' " + std::to_string(seed) + " 60 '" + out + "'").status, 0);
      // A minute of sound is larger than the game's file reader takes.
      std::ifstream file(out, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      // At least one byte of sound is needed: with no samples the mean below would divide by zero.
      ASSERT_GT(bytes.size(), 44u);
      double sum = 0;
      int peak = 0, clipped = 0;
      size_t count = 0;
      for (size_t at = 44; at + 1 < bytes.size(); at += 2, ++count) {
        const auto byte = [&](size_t k) { return static_cast<uint8_t>(bytes[k]); };
        // The bytes go through uint8_t first because a negative char would be widened with ones
        // and spoil the high byte when joined. For example 0x18 0xFC gives 0xFC18, which the
        // int16_t cast turns into -1000.
        const int v = static_cast<int16_t>(byte(at) | byte(at + 1) << 8);
        // The sum is a double because a minute of stereo has over five million samples, whose
        // squares would soon overflow an int.
        sum += static_cast<double>(v) * v;
        peak = std::max(peak, std::abs(v));
        // This catches both ends of the range, 32767 and -32768. The value is already an int, so
        // the absolute value of -32768 fits.
        clipped += std::abs(v) >= 32767;
      }
      const double rms = 20 * std::log10(std::sqrt(sum / static_cast<double>(count)) / 32768);
      const double peak_db = 20 * std::log10(peak / 32768.0);
      const std::string what = std::string(song) + " seed " + std::to_string(seed);
      EXPECT_GE(rms, kRmsLow) << what;
      EXPECT_LE(rms, kRmsHigh) << what;
      EXPECT_LE(peak_db, kPeakCeiling) << what;
      EXPECT_EQ(clipped, 0) << what;
    }
  }
}

// Distinct melodies heard (the melody voice not muted, not all rests) in the first 60
// patterns, read from the tool's pattern listing.
int HeardMelodies(const std::string& listing) {
  std::set<std::string> heard;
  std::string melody;
  bool muted = true;
  // Closes the pattern read so far. It runs at each "pattern" line and once more after the loop,
  // because the last pattern has no line after it to close it. A melody made up only of the
  // characters 0, point and space is all rests and is not counted.
  auto finish = [&] {
    if (!muted && melody.find_first_not_of("0. ") != std::string::npos) heard.insert(melody);
    melody.clear();
  };
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first == "pattern") {
      finish();
      std::string word;
      // Skips the pattern number, the chord and the use counts without needing to know how many
      // words they are.
      while (fields >> word && word != "mute") {}
      int mute[5] = {};
      for (int& m : mute) fields >> m;
      // Index 3 is the melody voice, the same one that is read as `note` from the step lines:
      // there `first` has taken the step number, so `note` is the fourth voice.
      muted = mute[3] != 0;
      continue;
    }
    std::string drum_a, drum_b, bass, note;
    fields >> drum_a >> drum_b >> bass >> note;
    // Melodies are compared as printed text, so two that differ only beyond the fourth decimal
    // count as one.
    melody += note + " ";
  }
  finish();
  return static_cast<int>(heard.size());
}

TEST_F(VornicToolTest, ShippedSongsVaryTheirMelodyAtEverySeed) {
  // Each of the 120 runs (three songs, 40 seeds) must reach ten distinct melodies by itself; a
  // rich seed cannot make up for a poor one.
  constexpr int kPatterns = 60, kAtLeast = 10;
  for (const char* song : {"title", "stroll", "quarry"}) {
    for (int seed = 0; seed < 40; ++seed) {
      const ToolRun run = RunTool("song '" + kSongs + song + ".ini' " + std::to_string(seed) + " " +
                                  std::to_string(kPatterns));
      ASSERT_EQ(run.status, 0) << song;
      EXPECT_GE(HeardMelodies(run.out), kAtLeast) << song << " seed " << seed;
    }
  }
}

TEST_F(VornicToolTest, SolvePrintsTheBestRouteAndHowSureItIs) {
  const struct {
    std::string args;
    std::vector<std::string> lines;  // each found in the output, in turn
  } cases[] = {
      {"solve 1 easy",
       {"level 1 easy\n", "route U U U U\n", "moves 4 steps 38\n",
        "lives lost 0 (tiles crumbled 1)\n", "proven best\n", "nodes "}},
      {"solve 1 0", {"level 1 easy\n", "route U U U U\n", "proven best\n"}},
      // The built route costs a life; 50 nodes do not settle whether one costs none.
      {"solve 20 hard --nodes 50",
       {"level 20 hard\n", "lives lost 1 (tiles crumbled 2)\n",
        "best found within 50 nodes a try; every route costs at least 0 lives\n"}},
      {"solve --table 1-2 --nodes 1000",
       {"mode    level lives proven  floor        nodes  seconds\n", "easy    1         0    yes",
        "easy    2         0    yes", "medium  1         0    yes", "hard    2         0    yes",
        "took "}},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, 0) << c.args;
    size_t at = 0;
    for (const std::string& line : c.lines) {
      at = run.out.find(line, at);
      EXPECT_NE(at, std::string::npos) << c.args << ": " << line << " in\n" << run.out;
      if (at == std::string::npos) break;
    }
  }
}

TEST_F(VornicToolTest, SolveRefusesBadArgumentsWithTheReason) {
  const struct {
    std::string args, reason;
  } cases[] = {
      {"solve", "LEVEL and DIFFICULTY are needed"},
      {"solve 1", "LEVEL and DIFFICULTY are needed"},
      {"solve 1 easy more", "LEVEL and DIFFICULTY are needed"},
      {"solve 0 easy", "bad level: 0"},
      {"solve 1001 easy", "bad level: 1001"},
      {"solve x easy", "bad level: x"},
      {"solve 1 extreme", "bad difficulty: extreme"},
      {"solve 1 3", "bad difficulty: 3"},
      {"solve 1 Easy", "bad difficulty: Easy"},
      {"solve 1 easy --nodes 0", "bad --nodes value: 0"},
      {"solve 1 easy --seconds -1", "bad --seconds value: -1"},
      {"solve 1 easy --nodes", "--nodes needs a value"},
      {"solve --table 5-2", "bad level range: 5-2"},
      {"solve --table 1-x", "bad level range: 1-x"},
      {"solve --table 1-2 --table 3", "--table is given twice"},
      {"solve --table 1-2 easy", "unexpected argument: easy"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args, scratch + "err.txt");
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_EQ(run.out, "") << c.args;
    EXPECT_NE(run.err.find("solve: " + c.reason + "\n"), std::string::npos) << c.args << run.err;
    EXPECT_NE(run.err.find("usage: vornic-tool solve LEVEL DIFFICULTY"), std::string::npos);
  }
}

}  // namespace
