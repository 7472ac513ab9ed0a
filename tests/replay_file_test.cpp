// Replays as outside bytes: what the reader refuses and why, and what a forged or altered
// replay plays to. (The maintenance tool's verdicts: vornic_tool_test.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "game/difficulty.h"
#include "game/replay.h"
#include "game/replay_check.h"
#include "platform/files.h"
#include "state/app.h"
#include "support/fixture.h"

namespace {

// Easy level 1 walked to its exit and taken (the play tests' walk), then two steps right on
// level 2 into a hole: 4400 points, 384 steps.
Replay Walk() {
  // The five idle steps, six moves of ten steps, the action, 300 idle steps and two moves right
  // make 5 + 60 + 1 + 300 + 20 = 386 steps. The trim at the end takes off two, which gives the 384
  // written into the header.
  Replay r;
  r.week = GameWeek();
  r.build = "test";
  // Each move is one step with the key down and nine with nothing pressed, so moves and pauses
  // alternate as separate runs. Other tests rely on these positions: runs[5] is the third move.
  const uint8_t moves[] = {kCtlUp, kCtlLeft, kCtlUp, kCtlRight, kCtlUp, kCtlUp};
  for (int k = 0; k < 5; ++k) r.AddStep(0);
  for (uint8_t m : moves) {
    r.AddStep(m);
    for (int k = 0; k < 9; ++k) r.AddStep(0);
  }
  r.AddStep(kCtlAction);
  for (int k = 0; k < 300; ++k) r.AddStep(0);
  for (int k = 0; k < 2; ++k) {
    r.AddStep(kCtlRight);
    for (int j = 0; j < 9; ++j) r.AddStep(0);
  }
  // Score, level and step count are written by hand and not worked out from the runs. If the steps
  // above change, these have to change with them, or the replay no longer matches its own play.
  r.score = 4400;
  r.level = 2;
  r.steps = 384;
  r.runs.back().length -= 2;  // the game ends in the step the figure enters the hole
  return r;
}

// The fixture adds nothing of its own; the tests need the headless set-up because CheckReplay
// plays the game through.
class ReplayFileTest : public testing_support::HeadlessTest {};

TEST_F(ReplayFileTest, AReplayReadsBackAsWritten) {
  Replay r = Walk();
  r.difficulty = kHard;
  r.slow_system = true;
  r.quit = true;
  r.score = -1234567890123LL;
  const ReadReplay read = DecodeReplay(EncodeReplay(r));
  ASSERT_EQ(read.error, "");
  const Replay& got = read.replay;
  EXPECT_EQ(got.build, "test");
  EXPECT_EQ(got.week, GameWeek());
  EXPECT_EQ(got.difficulty, kHard);
  EXPECT_TRUE(got.slow_system);
  EXPECT_TRUE(got.quit);
  EXPECT_EQ(got.score, r.score);
  EXPECT_EQ(got.level, 2);
  EXPECT_EQ(got.steps, 384);
  ASSERT_EQ(got.runs.size(), r.runs.size());
  ReplayCursor a(got), b(r);
  for (int k = 0; k < 384; ++k) ASSERT_EQ(a.Next(), b.Next()) << "step " << k;
  EXPECT_EQ(a.Next(), 0);
}

TEST_F(ReplayFileTest, GamesOnADifficultyKeepTheirFormerBytesAndADailyRunNamesItsDay) {
  // A replay the build before the daily run wrote: the Easy walk.
  const std::string old =
      testing_support::ReadText(std::string(VORNIC_SOURCE_DIR) + "/fuzz/seeds/replay/walk.rpl");
  const ReadReplay read = DecodeReplay(old);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.replay.daily, 0);
  EXPECT_EQ(read.replay.score, 4400);
  EXPECT_TRUE(CheckReplay(old, GameWeek()).Matches());
  // Written again, it is the same bytes, on every difficulty the same format.
  EXPECT_EQ(EncodeReplay(read.replay), old);
  for (int difficulty = kEasy; difficulty <= kHard; ++difficulty) {
    Replay r = Walk();
    r.difficulty = difficulty;
    EXPECT_EQ(EncodeReplay(r)[4], 1) << difficulty;
  }
  // A daily run's replay is of the newer format and reads back with its day.
  Replay daily = Walk();
  daily.daily = 20280229;
  const std::string bytes = EncodeReplay(daily);
  EXPECT_EQ(bytes[4], 2);
  EXPECT_EQ(bytes.size(), EncodeReplay(Walk()).size() + 4);  // the day, 4 bytes of 7 bits
  const ReadReplay day = DecodeReplay(bytes);
  ASSERT_EQ(day.error, "");
  EXPECT_EQ(day.replay.daily, 20280229);
  EXPECT_EQ(day.replay.score, 4400);
}

TEST_F(ReplayFileTest, DamagedForeignAndHostileReplaysAreRefusedWithAReason) {
  const std::string good = EncodeReplay(Walk());
  auto with = [](auto change) {
    Replay r = Walk();
    change(r);
    return EncodeReplay(r);
  };
  std::string flipped = good;
  flipped[good.size() - 8] ^= 0x20;
  std::string bad_magic = good;
  bad_magic[0] = 'W';
  std::string format3 = good;
  format3[4] = 3;
  std::string daily_format = EncodeReplay([] {
    Replay r = Walk();
    r.daily = 20270103;
    return r;
  }());
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;  // a part of the reason given
  } cases[] = {
      {"empty", "", "not a replay"},
      {"another kind of file", "RIFF....WAVEfmt ", "not a replay"},
      {"wrong magic", bad_magic, "not a replay"},
      {"a changed byte", flipped, "damaged"},
      {"bytes after the last run",
       good.substr(0, good.size() - 4) + "\x01" + good.substr(good.size() - 4), "damaged"},
      {"another format", format3, "format 3 is not 1 or 2"},
      {"other play rules", with([](Replay& r) { r.rules = 2; }),
       "play rules 2, this build plays rules 1"},
      {"more steps than a replay holds", with([](Replay& r) {
         r.runs = {{0, static_cast<uint32_t>(kMaxReplaySteps + 1)}};
         r.steps = kMaxReplaySteps + 1;
       }),
       "step count"},
      {"a step count near 2^63", with([](Replay& r) { r.steps = (int64_t{1} << 62) + 5; }),
       "step count"},
      {"runs longer than the header", with([](Replay& r) { r.steps -= 1; }),
       "more steps than the header"},
      {"runs shorter than the header", with([](Replay& r) { r.steps += 1; }),
       "hold 384 steps, the header 385"},
      {"no runs", with([](Replay& r) { r.runs.clear(); }), "run count"},
      {"a difficulty of 3", with([](Replay& r) { r.difficulty = 3; }), "difficulty"},
      {"level 0", with([](Replay& r) { r.level = 0; }), "level"},
      {"a daily date that is no day", with([](Replay& r) { r.daily = 20270230; }),
       "daily date 20270230 is not a day"},
      {"larger than a replay can be", std::string(kMaxReplayBytes + 1, 'V'), "larger than"},
  };
  for (const auto& c : cases) {
    const ReadReplay read = DecodeReplay(c.bytes);
    EXPECT_NE(read.error.find(c.reason), std::string::npos) << c.name << ": " << read.error;
    EXPECT_EQ(read.replay.steps, 0) << c.name;
    const ReplayCheck check = CheckReplay(c.bytes, GameWeek());
    EXPECT_EQ(check.error, read.error) << c.name;
    EXPECT_FALSE(check.Matches()) << c.name;
  }
  // Every cut of a good replay is refused, a daily run's too.
  for (const std::string& whole : {good, daily_format})
    for (size_t n = 0; n < whole.size(); ++n)
      EXPECT_FALSE(DecodeReplay(whole.substr(0, n)).ok()) << "cut at " << n;
}

TEST_F(ReplayFileTest, AReplayPlaysToWhatItsControlsScoreNotToWhatItsHeaderSays) {
  const ReplayCheck honest = CheckReplay(EncodeReplay(Walk()), GameWeek());
  ASSERT_EQ(honest.error, "");
  EXPECT_TRUE(honest.Matches());
  EXPECT_EQ(honest.outcome.score, 4400);

  const struct {
    const char* name;
    void (*change)(Replay&);
  } cases[] = {
      {"a higher score claimed", [](Replay& r) { r.score = 9000; }},
      {"a later level claimed", [](Replay& r) { r.level = 3; }},
      {"another difficulty", [](Replay& r) { r.difficulty = kMedium; }},
      {"the exit not taken (Z left out)",
       [](Replay& r) {
         for (ControlRun& run : r.runs)
           if (run.controls == kCtlAction) run.controls = 0;
       }},
      {"one step turned left", [](Replay& r) { r.runs[5].controls = kCtlLeft; }},
      {"steps left over after the end",
       [](Replay& r) {
         r.runs.back().length += 50;
         r.steps += 50;
       }},
      {"the end cut off",
       [](Replay& r) {
         r.runs.back().length -= 3;
         r.steps -= 3;
       }},
  };
  for (const auto& c : cases) {
    Replay r = Walk();
    c.change(r);
    const ReplayCheck check = CheckReplay(EncodeReplay(r), GameWeek());
    EXPECT_EQ(check.error, "") << c.name;
    EXPECT_FALSE(check.Matches()) << c.name << ": score " << check.outcome.score << " level "
                                  << check.outcome.level << " steps " << check.outcome.steps;
  }

  Replay foreign = Walk();
  foreign.week = GameWeek() + 1;
  const ReplayCheck refused = CheckReplay(EncodeReplay(foreign), GameWeek());
  EXPECT_NE(refused.error.find("game #" + std::to_string(GameWeek() + 1)), std::string::npos)
      << refused.error;
}

}  // namespace
