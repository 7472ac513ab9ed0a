// The parts of a verified upload that need no game: the form and the replay's digits, the
// verdict line a replay check's child writes, the comparison of what a replay played to with
// the record it comes with, and the child processes themselves (played here by small shell
// scripts) held to their limits and their number.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#include "server/http_head.h"
#include "server/protocol.h"
#include "server/replay_check.h"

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
            std::this_thread::sleep_for(milliseconds(5));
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

constexpr int kWeek = 117;

TEST(VerifiedUpload, PostHeadGivesItsBodyLength) {
  scored::RequestHead h;
  ASSERT_EQ(scored::ReadHead("POST //quorbit/verify.php HTTP/1.0\nContent-Length: 1234\n\n", &h), 0);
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
  for (const std::string& bad : {std::string(""), std::string("0"), std::string("0g"),
                                 std::string("%41"), largest + "AA"}) {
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

TEST(VerifiedUpload, VerdictLinesReadBack) {
  std::string reason;
  const ReplayFacts f = Facts();
  std::optional<ReplayFacts> read = scored::ReadVerdictLine(scored::VerdictLine(f) + "\n", &reason);
  ASSERT_TRUE(read) << reason;
  EXPECT_EQ(scored::VerdictLine(*read), scored::VerdictLine(f));
  EXPECT_EQ(read->steps, 4321);
  EXPECT_FALSE(scored::ReadVerdictLine(scored::RefusalLine("bad\x01 checksum"), &reason));
  EXPECT_EQ(reason, "bad? checksum");
  // Any value of a field reads back: the header's score is signed and may be any 64-bit value.
  for (const int64_t claimed : {int64_t{-50}, std::numeric_limits<int64_t>::min(),
                                std::numeric_limits<int64_t>::max()}) {
    ReplayFacts extreme = Facts();
    extreme.claimed_score = claimed;
    read = scored::ReadVerdictLine(scored::VerdictLine(extreme), &reason);
    ASSERT_TRUE(read) << claimed;
    EXPECT_EQ(read->claimed_score, claimed);
  }
  // A line cut short, stretched, with a wrong word or a number written otherwise is no verdict.
  const std::string line = scored::VerdictLine(f);
  auto score = [&](const std::string& value) {
    std::string changed = line;
    return changed.replace(changed.find(" score 9650 ") + 7, 4, value);
  };
  for (const std::string& bad : {line.substr(0, line.size() - 2), line + " 1",
                                 "played" + line.substr(6, 6) + "X" + line.substr(13), std::string(""),
                                 std::string("refused "), std::string("played week -1"),
                                 score("09650"), score("+9650"), score("-0"), score("--50"),
                                 score("9223372036854775808"), score("9650.0")}) {
    EXPECT_FALSE(scored::ReadVerdictLine(bad, &reason)) << bad;
    EXPECT_EQ(reason, "no verdict") << bad;
  }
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
      {"another week", [](ReplayFacts& f, Scores&) { f.week = 118; }, "the replay is of week 118, not 117"},
      {"claims more than it plays",
       [](ReplayFacts& f, Scores&) { f.claimed_score = 20000; },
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

// A replay check whose child is the shell script `script`.
ReplayChecker::Verdict CheckWith(const std::string& script, const std::string& replay,
                                 scored::ReplayLimits limits = {}) {
  ReplayChecker checker({"/bin/sh", "-c", script}, limits);
  return checker.Check(replay, {"address 127.0.0.2"});
}

TEST(VerifiedUpload, TheChildGetsTheBytesAndItsVerdictComesBack) {
  const std::string played = scored::VerdictLine(Facts());
  ReplayChecker::Verdict v = CheckWith("cat >/dev/null; echo '" + played + "'", "replay bytes");
  ASSERT_EQ(v.outcome, Outcome::kPlayed) << v.reason;
  EXPECT_EQ(scored::VerdictLine(v.facts), played);

  // The whole replay reaches the child, whatever its size.
  const std::string large(scored::kMaxVerifiedReplayBytes, 'x');
  v = CheckWith("echo \"refused $(wc -c | tr -d ' ') bytes\"", large);
  EXPECT_EQ(v.outcome, Outcome::kRefused);
  EXPECT_EQ(v.reason, std::to_string(large.size()) + " bytes");
  // A child that refuses before reading all is heard, and the parent is not stopped by it.
  v = CheckWith("echo 'refused at once'", large);
  EXPECT_EQ(v.outcome, Outcome::kRefused);
  EXPECT_EQ(v.reason, "at once");
}

TEST(VerifiedUpload, ChildrenThatFailOrOverrunAreStopped) {
  scored::ReplayLimits limits;
  limits.cpu_seconds = 1;
  limits.wall = milliseconds(3000);
  const struct {
    const char* script;
    Outcome outcome;
    const char* reason;
  } cases[] = {
      {"cat >/dev/null; exit 3", Outcome::kFailed, "the replay check said nothing (exit status 3)"},
      {"echo 'played week 117'", Outcome::kFailed, "the replay check said nothing (exit status 0)"},
      {"echo 'refused one'; echo 'refused two'", Outcome::kFailed,
       "the replay check said nothing (exit status 0)"},
      {"kill -SEGV $$", Outcome::kFailed, "the replay check ended by SIGSEGV"},
      {"exec sleep 30", Outcome::kFailed, "the replay check took more than 3 s"},
      {"echo 'refused late' & exec sleep 30", Outcome::kFailed, "the replay check took more than 3 s"},
  };
  for (const auto& c : cases) {
    const auto start = Clock::now();
    ReplayChecker::Verdict v = CheckWith(c.script, "bytes", limits);
    EXPECT_EQ(v.outcome, c.outcome) << c.script;
    EXPECT_EQ(v.reason, c.reason) << c.script;
    EXPECT_LT(Clock::now() - start, limits.wall + milliseconds(1000)) << c.script;
  }
  // Its CPU time, however slowly it gets it on a busy machine.
  limits.wall = milliseconds(30000);
  const ReplayChecker::Verdict spinning = CheckWith("while :; do :; done", "bytes", limits);
  EXPECT_EQ(spinning.outcome, Outcome::kRefused);
  EXPECT_EQ(spinning.reason, "replaying it takes more than 1 s of CPU time");
  ReplayChecker missing({"/nonexistent/checker"}, limits);
  EXPECT_EQ(missing.Check("x", {"address 127.0.0.2"}).reason,
            "can't start the replay check: No such file or directory");
}

TEST(VerifiedUpload, OnlySoManyChildrenRunAndAFewWait) {
  scored::ReplayLimits limits;
  limits.concurrent = 2;
  limits.waiting = 1;
  limits.wait = milliseconds(3000);
  ReplayChecker checker({"/bin/sh", "-c", "cat >/dev/null; sleep 0.4; echo 'refused slow'"}, limits);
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
  ReplayChecker short_wait({"/bin/sh", "-c", "sleep 1; echo 'refused slow'"}, limits);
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
  scored::ReplayLimits limits;  // 2 at once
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
  constexpr char kSlow[] = "cat >/dev/null; sleep 0.3; echo 'refused slow'";
  for (const auto& c : cases) {
    ReplayChecker checker({"/bin/sh", "-c", kSlow}, limits);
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
  scored::ReplayLimits limits;  // 2 at once, 4 waiting
  limits.wait = milliseconds(5000);
  constexpr char kSlow[] = "cat >/dev/null; sleep 0.5; echo 'refused slow'";
  ReplayChecker checker({"/bin/sh", "-c", kSlow}, limits);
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

// Stopping waits for no child, hung or stopped: the running checks are killed, the waiting
// and later ones refused.
TEST(VerifiedUpload, StopEndsTheChecksAtOnce) {
  scored::ReplayLimits limits;
  limits.concurrent = 1;
  limits.wait = milliseconds(20000);
  limits.wall = milliseconds(20000);
  for (const char* script : {"exec sleep 30", "kill -STOP $$"}) {
    ReplayChecker checker({"/bin/sh", "-c", script}, limits);
    Outcome running = Outcome::kPlayed, waiting = Outcome::kPlayed;
    std::thread first([&] { running = checker.Check("x", {"first"}).outcome; });
    while (checker.Running() == 0) std::this_thread::sleep_for(milliseconds(1));
    std::thread second([&] { waiting = checker.Check("x", {"second"}).outcome; });
    while (checker.Waiting() == 0) std::this_thread::sleep_for(milliseconds(1));
    std::this_thread::sleep_for(milliseconds(100));  // the child is under way
    const auto start = Clock::now();
    checker.Stop();
    first.join();
    second.join();
    EXPECT_LT(Clock::now() - start, milliseconds(1000)) << script;
    EXPECT_EQ(running, Outcome::kStopping) << script;
    EXPECT_EQ(waiting, Outcome::kStopping) << script;
    EXPECT_EQ(checker.Running(), 0) << script;
    EXPECT_EQ(checker.Check("x", {"third"}).outcome, Outcome::kStopping) << script;
  }
}

}  // namespace
