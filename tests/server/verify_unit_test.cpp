// The parts of a verified upload that need no server: the form and the replay's digits, the
// comparison of what a replay played to with the record it comes with, the checker's verdict
// on what the play gave, and the checks held to their time and their number (played here by
// stand-ins that take as long as a case needs), stopped, and run side by side on true replays.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <tuple>

#include "server/api/protocol.h"
#include "server/net/http_head.h"
#include "server/testkit/true_replays.h"
#include "server/verify/replay_checker.h"
#include "state/app.h"

namespace {

using scored::ReplayChecker;
using scored::ReplayFacts;
using Outcome = ReplayChecker::Outcome;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The most checks a checker runs at once, watched from another thread until Stop.
class MostRunning {
 public:
  explicit MostRunning(ReplayChecker& checker)
      : watcher_([this, &checker] {
          while (!done_) {
            most_ = std::max(most_.load(), checker.Running());
            std::this_thread::sleep_for(milliseconds(1));
          }
        }) {}
  ~MostRunning() { Stop(); }
  int Stop() {
    done_ = true;
    if (watcher_.joinable()) watcher_.join();
    return most_;
  }

 private:
  std::atomic<bool> done_{false};
  std::atomic<int> most_{0};
  std::thread watcher_;
};

constexpr int kWeek = kCatalogueNumber;

// A stand-in for the play that takes `time` (on the processor when `spin`, asleep otherwise),
// asking `stop` as the real one does; at its end it refuses the replay as "slow".
scored::ReplayPlayer Taking(milliseconds time, bool spin = false) {
  return [=](std::string_view, const StopCheck& stop) {
    ReplayCheck check;
    for (const auto end = Clock::now() + time; Clock::now() < end;) {
      if (stop()) {
        check.outcome.stopped = true;
        return check;
      }
      if (!spin) std::this_thread::sleep_for(milliseconds(1));
    }
    check.error = "slow";
    return check;
  };
}

TEST(VerifiedUpload, PostHeadGivesItsBodyLength) {
  scored::RequestHead h;
  ASSERT_EQ(scored::ReadHead("POST //quorbit/verify.php HTTP/1.0\nContent-Length: 1234\n\n", &h),
            0);
  EXPECT_EQ(h.method, "POST");
  EXPECT_EQ(h.path, "//quorbit/verify.php");
  EXPECT_EQ(h.content_length, 1234u);
}

TEST(VerifiedUpload, FormFieldsAndReplayDigits) {
  auto form = scored::ReadVerifiedForm("Week=117&Input=ABCD&Replay=00ff");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->week, "117");
  EXPECT_EQ(form->input, "ABCD");
  EXPECT_EQ(form->replay_hex, "00ff");
  for (const char* bad : {"Week=117&Input=AB", "Week=117&Input=AB&Replay=00&Replay=00", ""}) {
    EXPECT_FALSE(scored::ReadVerifiedForm(bad)) << bad;
  }
  EXPECT_EQ(scored::ReadReplayHex("00fFA17f"), std::string("\x00\xff\xa1\x7f", 4));
  const std::string largest(2 * scored::kMaxVerifiedReplayBytes, 'A');
  EXPECT_EQ(scored::ReadReplayHex(largest)->size(), scored::kMaxVerifiedReplayBytes);
  for (const std::string& bad :
       {std::string(""), std::string("0"), std::string("0g"), std::string("%41"), largest + "AA"}) {
    EXPECT_FALSE(scored::ReadReplayHex(bad)) << bad.substr(0, 8);
  }
}

ReplayFacts Facts() {
  ReplayFacts f;
  f.week = kWeek;
  f.difficulty = 1;
  f.score = 9650;
  f.level = 3;
  f.steps = 4321;
  f.claimed_score = 9650;
  f.claimed_level = 3;
  return f;
}

TEST(VerifiedUpload, ARecordIsProvenOnlyByExactlyItsGame) {
  Scores record;
  record.Score = 9650;
  record.GameMode = 1;
  EXPECT_EQ(scored::Disproof(Facts(), record, kWeek), "");
  const struct {
    const char* what;
    void (*change)(ReplayFacts&, Scores&);
    const char* reason;
  } cases[] = {
      {"another week", [](ReplayFacts& f, Scores&) { f.week = 118; },
       "the replay is of week 118, not 117"},
      {"claims more than it plays", [](ReplayFacts& f, Scores&) { f.claimed_score = 20000; },
       "the replay claims 20000 at level 3 but plays to 9650 at level 3"},
      {"claims another level", [](ReplayFacts& f, Scores&) { f.claimed_level = 4; },
       "the replay claims 9650 at level 4 but plays to 9650 at level 3"},
      {"a forged score", [](ReplayFacts&, Scores& r) { r.Score = 19650; },
       "the record says 19650, the replay plays to 9650"},
      {"another difficulty", [](ReplayFacts&, Scores& r) { r.GameMode = 2; },
       "the record's difficulty is 2, the replay's 1"},
      {"another ending", [](ReplayFacts&, Scores& r) { r.Quit = 1; },
       "the record says the game ended in a hole or by Quit, the replay's did not"},
      {"the other ending", [](ReplayFacts& f, Scores&) { f.quit = 1; },
       "the record says the game ended with no lives left, the replay's did not"},
      {"badges", [](ReplayFacts&, Scores& r) { r.Badges = 4; },
       "the record holds badges, which no game earns"},
      {"a per-level value", [](ReplayFacts&, Scores& r) { r.Best[30] = 1; },
       "the record holds per-level values, which no game writes"},
  };
  for (const auto& c : cases) {
    ReplayFacts f = Facts();
    Scores r = record;
    c.change(f, r);
    EXPECT_EQ(scored::Disproof(f, r, kWeek), c.reason) << c.what;
  }
}

// A daily run's replay proves a record of its own day's table only, and a week's replay none.
TEST(VerifiedUpload, ADailyRunIsProvenForItsDayAlone) {
  constexpr int kDay = 20270103;
  Scores daily;
  daily.Score = 9650;
  daily.GameMode = kDailyTableMode;
  daily.Level = kDay;
  ReplayFacts f = Facts();
  f.daily = kDay;
  EXPECT_EQ(scored::Disproof(f, daily, kWeek, kDay), "");
  const struct {
    const char* what;
    int64_t replay_day;
    int table_day;
    const char* reason;
  } cases[] = {
      {"another day", 20270102, kDay,
       "the replay is of the daily run of 2027-01-02, not of the daily run of 2027-01-03"},
      {"a week's game", 0, kDay,
       "the replay is of a game on a difficulty, not of the daily run of 2027-01-03"},
      {"for a week's table", kDay, 0,
       "the replay is of the daily run of 2027-01-03, not of a game on a difficulty"},
  };
  for (const auto& c : cases) {
    f.daily = c.replay_day;
    Scores r = daily;
    if (c.table_day == 0) r.GameMode = 1;  // as Medium's record
    EXPECT_EQ(scored::Disproof(f, r, kWeek, c.table_day), c.reason) << c.what;
  }
  // The rest is checked as for a week's record.
  f.daily = kDay;
  daily.Score = 9700;
  EXPECT_EQ(scored::Disproof(f, daily, kWeek, kDay), "the record says 9700, the replay plays to 9650");
}

// The play of Facts()'s game, read and played to its end.
ReplayCheck PlayedGame() {
  ReplayCheck check;
  check.replay.week = kWeek;
  check.replay.difficulty = 1;
  check.replay.score = 9650;
  check.replay.level = 3;
  check.replay.steps = 4321;
  check.outcome.score = 9650;
  check.outcome.level = 3;
  check.outcome.steps = 4321;
  check.outcome.ended = true;
  return check;
}

// What the play gave, the checker's verdict on it: the game's facts, or a refusal for a
// replay unread, a header claiming a score no game reaches, or a game that does not end
// where the replay does.
TEST(VerifiedUpload, TheVerdictIsWhatThePlayGave) {
  const struct {
    const char* what;
    void (*change)(ReplayCheck&);
    Outcome outcome;
    const char* reason;
  } cases[] = {
      {"its game", [](ReplayCheck&) {}, Outcome::kPlayed, ""},
      {"unread", [](ReplayCheck& c) { c.error = "this is not a replay"; }, Outcome::kRefused,
       "this is not a replay"},
      {"a score below 0", [](ReplayCheck& c) { c.replay.score = -50; }, Outcome::kRefused,
       "its header claims a score of -50, which no game reaches"},
      {"a score past 32 bits", [](ReplayCheck& c) { c.replay.score = scored::kMaxScore + 50; },
       Outcome::kRefused, "its header claims a score of 2147483650, which no game reaches"},
      {"a score between steps", [](ReplayCheck& c) { c.replay.score = 9625; }, Outcome::kRefused,
       "its header claims a score of 9625, which no game reaches"},
      {"not ended", [](ReplayCheck& c) { c.outcome.ended = false; }, Outcome::kRefused,
       "its game has not ended after its 4321 steps"},
      {"ended early", [](ReplayCheck& c) { c.outcome.steps = 4000; }, Outcome::kRefused,
       "its game ends after 4000 steps, not 4321"},
  };
  for (const auto& c : cases) {
    ReplayCheck given = PlayedGame();
    c.change(given);
    ReplayChecker checker([&](std::string_view, const StopCheck&) { return given; }, {});
    const ReplayChecker::Verdict v = checker.Check("bytes", {"address 127.0.0.2"});
    EXPECT_EQ(v.outcome, c.outcome) << c.what;
    EXPECT_EQ(v.reason, c.reason) << c.what;
  }
  ReplayChecker played([](std::string_view, const StopCheck&) { return PlayedGame(); }, {});
  const ReplayFacts f = played.Check("bytes", {"address 127.0.0.2"}).facts;
  EXPECT_EQ(std::tie(f.week, f.difficulty, f.score, f.level, f.steps, f.quit, f.claimed_score,
                     f.claimed_level),
            std::make_tuple(117, 1, 9650, 3, 4321, 0, 9650, 3));

  // More than an upload carries is not played at all; a play out of memory refuses.
  bool played_large = false;
  ReplayChecker large(
      [&](std::string_view, const StopCheck&) {
        played_large = true;
        return PlayedGame();
      },
      {});
  const ReplayChecker::Verdict too_large =
      large.Check(std::string(scored::kMaxVerifiedReplayBytes + 1, 'x'), {"address 127.0.0.2"});
  EXPECT_EQ(too_large.outcome, Outcome::kRefused);
  EXPECT_EQ(too_large.reason, "larger than 64 KiB");
  EXPECT_FALSE(played_large);
  ReplayChecker hungry(
      [](std::string_view, const StopCheck&) -> ReplayCheck { throw std::bad_alloc(); }, {});
  const ReplayChecker::Verdict out_of_memory = hungry.Check("bytes", {"address 127.0.0.2"});
  EXPECT_EQ(out_of_memory.outcome, Outcome::kRefused);
  EXPECT_EQ(out_of_memory.reason, "replaying it needs too much memory");
}

// A check past its CPU time is the replay's fault, refused; past its wall-clock time (asleep,
// or waiting for a processor) the server's, a failure. Either ends within a few of its looks
// at the time, however long the play would go on.
TEST(VerifiedUpload, ChecksPastTheirTimeAreStopped) {
  const struct {
    const char* what;
    bool spin;
    milliseconds cpu, wall;
    Outcome outcome;
    const char* reason;
  } cases[] = {
      {"on the processor", true, milliseconds(100), milliseconds(30000), Outcome::kRefused,
       "replaying it takes more than 100 ms of CPU time"},
      {"asleep", false, milliseconds(30000), milliseconds(300), Outcome::kFailed,
       "the replay check took more than 300 ms"},
  };
  for (const auto& c : cases) {
    scored::ReplayLimits limits;
    limits.cpu = c.cpu;
    limits.wall = c.wall;
    ReplayChecker checker(Taking(std::chrono::minutes(1), c.spin), limits);
    const auto start = Clock::now();
    const ReplayChecker::Verdict v = checker.Check("bytes", {"address 127.0.0.2"});
    EXPECT_EQ(v.outcome, c.outcome) << c.what;
    EXPECT_EQ(v.reason, c.reason) << c.what;
    EXPECT_LT(Clock::now() - start, milliseconds(5000)) << c.what;
    EXPECT_EQ(checker.Running(), 0) << c.what;
  }

  // The game's own play looks at the time too: three hours of standing still, the dearest
  // replay there is, take a few milliseconds of a processor, past a budget of one.
  Replay idle;
  idle.build = ReplayBuildText();
  idle.week = kWeek;
  idle.runs = {{0, static_cast<uint32_t>(kMaxReplaySteps)}};
  idle.steps = kMaxReplaySteps;
  const std::string bytes = EncodeReplay(idle);
  ReplayChecker whole(kWeek, {});
  EXPECT_EQ(whole.Check(bytes, {"address 127.0.0.2"}).reason,
            "its game has not ended after its 648000 steps");
  scored::ReplayLimits limits;
  limits.cpu = milliseconds(1);
  ReplayChecker budget(kWeek, limits);
  const ReplayChecker::Verdict v = budget.Check(bytes, {"address 127.0.0.2"});
  EXPECT_EQ(v.outcome, Outcome::kRefused);
  EXPECT_EQ(v.reason, "replaying it takes more than 1 ms of CPU time");
}

TEST(VerifiedUpload, OnlySoManyChecksRunAndAFewWait) {
  scored::ReplayLimits limits;
  limits.concurrent = 2;
  limits.waiting = 1;
  limits.wait = milliseconds(3000);
  ReplayChecker checker(Taking(milliseconds(400)), limits);
  std::atomic<int> busy = 0, checked = 0;
  MostRunning most(checker);
  std::vector<std::thread> uploads;
  for (int i = 0; i < 5; ++i) {
    uploads.emplace_back([&, i] {
      const ReplayChecker::Verdict v = checker.Check("x", {"client " + std::to_string(i)});
      ++(v.outcome == Outcome::kBusy ? busy : checked);
    });
  }
  for (std::thread& t : uploads) t.join();
  // Two run, one waits its turn, two find no room.
  EXPECT_EQ(checked, 3);
  EXPECT_EQ(busy, 2);
  EXPECT_EQ(most.Stop(), 2);
  EXPECT_EQ(checker.Running(), 0);

  // A wait that runs out is busy too.
  limits.concurrent = 1;
  limits.wait = milliseconds(100);
  ReplayChecker short_wait(Taking(milliseconds(1000)), limits);
  std::thread first([&] { short_wait.Check("x", {"first"}); });
  while (short_wait.Running() == 0) std::this_thread::sleep_for(milliseconds(1));
  EXPECT_EQ(short_wait.Check("x", {"second"}).outcome, Outcome::kBusy);
  // Waiting for the client's own check, it is the client's.
  EXPECT_EQ(short_wait.Check("x", {"first"}).outcome, Outcome::kClientBusy);
  first.join();
}

// A client is known by each of its keys (its address, its account): checks sharing one run
// one after the other, others beside them.
TEST(VerifiedUpload, AClientsChecksRunOneAtATime) {
  scored::ReplayLimits limits;
  limits.concurrent = 2;
  limits.wait = milliseconds(5000);
  const std::vector<std::string> tess = {"address 127.0.0.2", "account Tess"};
  const struct {
    const char* what;
    std::vector<std::string> other;
    int most;  // checks running at once
  } cases[] = {
      {"another client", {"address 127.0.0.3", "account Ona"}, 2},
      {"the same address", {"address 127.0.0.2", "account Ona"}, 1},
      {"the same account", {"address 127.0.0.3", "account Tess"}, 1},
  };
  for (const auto& c : cases) {
    ReplayChecker checker(Taking(milliseconds(300)), limits);
    MostRunning most(checker);
    std::vector<std::thread> uploads;
    for (const std::vector<std::string>* client : {&tess, &c.other}) {
      uploads.emplace_back([&, client] {
        EXPECT_EQ(checker.Check("x", *client).outcome, Outcome::kRefused) << c.what;
      });
    }
    for (std::thread& t : uploads) t.join();
    EXPECT_EQ(most.Stop(), c.most) << c.what;
  }
}

// One client's flood: one check runs, one waits, the rest are refused at once, and another
// client's check still runs beside.
TEST(VerifiedUpload, AClientHasOneCheckWaitingAndIsRefusedPastIt) {
  scored::ReplayLimits limits;
  limits.concurrent = 2;
  limits.wait = milliseconds(5000);
  ReplayChecker checker(Taking(milliseconds(500)), limits);
  const std::vector<std::string> tess = {"address 127.0.0.2", "account Tess"};
  std::atomic<int> checked = 0, refused = 0;
  std::vector<std::thread> flood;
  for (int i = 0; i < 4; ++i) {
    flood.emplace_back([&] {
      const auto start = Clock::now();
      const Outcome outcome = checker.Check("x", tess).outcome;
      if (outcome == Outcome::kClientBusy) {
        ++refused;
        EXPECT_LT(Clock::now() - start, milliseconds(400)) << "refused after a wait";
      } else {
        ++checked;
        EXPECT_EQ(outcome, Outcome::kRefused);
      }
    });
  }
  while (checker.Running() + checker.Waiting() < 2) std::this_thread::sleep_for(milliseconds(1));
  EXPECT_EQ(checker.Check("x", {"address 127.0.0.3", "account Ona"}).outcome, Outcome::kRefused);
  for (std::thread& t : flood) t.join();
  EXPECT_EQ(checked, 2);
  EXPECT_EQ(refused, 2);
}

// Stopping waits for no check, however long it would go on: the running ones end at their
// next look at the time, the waiting and later ones at once.
TEST(VerifiedUpload, StopEndsTheChecksAtOnce) {
  scored::ReplayLimits limits;
  limits.concurrent = 1;
  limits.wait = std::chrono::minutes(1);
  limits.cpu = limits.wall = std::chrono::minutes(1);
  for (const bool spin : {true, false}) {
    ReplayChecker checker(Taking(std::chrono::minutes(1), spin), limits);
    Outcome running = Outcome::kPlayed, waiting = Outcome::kPlayed;
    std::thread first([&] { running = checker.Check("x", {"first"}).outcome; });
    while (checker.Running() == 0) std::this_thread::sleep_for(milliseconds(1));
    std::thread second([&] { waiting = checker.Check("x", {"second"}).outcome; });
    while (checker.Waiting() == 0) std::this_thread::sleep_for(milliseconds(1));
    std::this_thread::sleep_for(milliseconds(100));  // the check is under way
    const auto start = Clock::now();
    checker.Stop();
    first.join();
    second.join();
    EXPECT_LT(Clock::now() - start, milliseconds(500)) << spin;
    EXPECT_EQ(running, Outcome::kStopping) << spin;
    EXPECT_EQ(waiting, Outcome::kStopping) << spin;
    EXPECT_EQ(checker.Running(), 0) << spin;
    EXPECT_EQ(checker.Check("x", {"third"}).outcome, Outcome::kStopping) << spin;
  }
}

// A verdict as a comparable value.
auto Key(const ReplayChecker::Verdict& v) {
  const ReplayFacts& f = v.facts;
  return std::make_tuple(v.outcome, v.reason, f.week, f.difficulty, f.score, f.level, f.steps,
                         f.quit, f.claimed_score, f.claimed_level);
}

// Checks share nothing: true replays of games won, lost, forged and damaged, and three-hour
// ones, checked on eight threads at once, each in its own order, give every verdict they get
// checked one at a time.
TEST(VerifiedUpload, ChecksSideBySideGiveTheVerdictsOfChecksOneByOne) {
  using namespace scored::testkit;
  std::vector<TrueGame> games = {EasyGameOfTwoLevels(), HardGameLostAtOnce(),
                                 HardGameLostAtOnce(10 * 60 * 60),
                                 HardGameLostAtOnce(static_cast<int>(kMaxReplaySteps) - 3100)};
  Replay changed = games[0].replay;
  changed.runs.front().controls = kCtlLeft;
  games.push_back(Replayed(changed));
  std::vector<std::string> replays;
  for (const TrueGame& game : games) {
    ASSERT_EQ(game.error, "");
    replays.push_back(game.bytes);
  }
  Replay claims = games[0].replay;
  claims.score += 50;
  replays.push_back(EncodeReplay(claims));
  Replay idle = games[0].replay;
  idle.runs = {{0, static_cast<uint32_t>(kMaxReplaySteps)}};
  idle.steps = kMaxReplaySteps;
  replays.push_back(EncodeReplay(idle));
  std::string damaged = games[0].bytes;
  damaged[damaged.size() / 2] ^= 0x10;
  replays.push_back(damaged);

  scored::ReplayLimits limits;
  limits.concurrent = 8;
  ReplayChecker checker(kWeek, limits);
  std::vector<decltype(Key({}))> alone;
  for (const std::string& bytes : replays) alone.push_back(Key(checker.Check(bytes, {"alone"})));
  // Each verdict its own: the replays are all different games, or refused for reasons of their own.
  for (size_t i = 0; i < alone.size(); ++i) {
    for (size_t j = 0; j < i; ++j) EXPECT_NE(alone[i], alone[j]) << i << " " << j;
  }

  constexpr int kThreads = 8, kRounds = 10;
  MostRunning most(checker);
  std::atomic<int> differ{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::vector<std::string> client = {"client " + std::to_string(t)};
      for (size_t n = 0; n < kRounds * replays.size(); ++n) {
        const size_t i = (n * (2 * t + 1) + t) % replays.size();
        if (Key(checker.Check(replays[i], client)) != alone[i]) ++differ;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(differ, 0);
  EXPECT_GT(most.Stop(), 1) << "the checks never ran side by side";
}

}  // namespace
