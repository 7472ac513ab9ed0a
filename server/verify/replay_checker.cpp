// Replay checks on the calling thread, their time, and the bound on how many run at once.
#include "server/verify/replay_checker.h"

#include <time.h>

#include <algorithm>
#include <new>

#include "game/daily_date.h"
#include "server/api/protocol.h"

namespace scored {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The CPU time the calling thread has used.
std::chrono::nanoseconds ThreadCpuTime() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// "5 s", or "250 ms" for a time that is no whole number of seconds.
std::string Span(milliseconds t) {
  return t.count() % 1000 == 0 ? std::to_string(t.count() / 1000) + " s"
                               : std::to_string(t.count()) + " ms";
}

ReplayChecker::Verdict Refused(std::string reason) {
  return {ReplayChecker::Outcome::kRefused, {}, std::move(reason)};
}

// What a replay read and played to says: its facts, or why it proves nothing.
ReplayChecker::Verdict Judged(const ReplayCheck& check) {
  using Outcome = ReplayChecker::Outcome;
  if (!check.ok()) return Refused(check.error);
  const Replay& r = check.replay;
  const ReplayOutcome& played = check.outcome;
  // The header's score is signed and may be any 64-bit value; a game scores in steps of 50
  // within 32 bits.
  if (r.score < 0 || r.score > kMaxScore || r.score % kScoreStep != 0) {
    return Refused("its header claims a score of " + std::to_string(r.score) +
                   ", which no game reaches");
  }
  if (!played.ended) {
    return Refused("its game has not ended after its " + std::to_string(r.steps) + " steps");
  }
  if (played.steps != r.steps) {
    return Refused("its game ends after " + std::to_string(played.steps) + " steps, not " +
                   std::to_string(r.steps));
  }
  ReplayChecker::Verdict verdict{Outcome::kPlayed, {}, ""};
  ReplayFacts& facts = verdict.facts;
  facts.week = r.week;
  facts.difficulty = r.difficulty;
  facts.daily = r.daily;
  facts.score = played.score;
  facts.level = played.level;
  facts.steps = played.steps;
  facts.quit = played.quit ? 1 : 0;
  facts.claimed_score = r.score;
  facts.claimed_level = r.level;
  return verdict;
}

}  // namespace

std::string Disproof(const ReplayFacts& f, const Scores& r, int week, int day) {
  auto number = [](int64_t n) { return std::to_string(n); };
  auto game = [](int64_t daily) {
    return daily == 0 ? std::string("a game on a difficulty")
                      : "the daily run of " + DailyDateText(static_cast<int>(daily));
  };
  if (f.daily != day) return "the replay is of " + game(f.daily) + ", not of " + game(day);
  if (f.week != week) return "the replay is of week " + number(f.week) + ", not " + number(week);
  if (f.claimed_score != f.score || f.claimed_level != f.level) {
    return "the replay claims " + number(f.claimed_score) + " at level " + number(f.claimed_level) +
           " but plays to " + number(f.score) + " at level " + number(f.level);
  }
  // A daily run's record names its day as its mode and level, checked above.
  if (day == 0 && r.GameMode != f.difficulty) {
    return "the record's difficulty is " + number(r.GameMode) + ", the replay's " +
           number(f.difficulty);
  }
  if (r.Score != f.score) {
    return "the record says " + number(r.Score) + ", the replay plays to " + number(f.score);
  }
  if (r.Quit != f.quit) {
    return std::string("the record says the game ended ") +
           (r.Quit ? "in a hole or by Quit" : "with no lives left") + ", the replay's did not";
  }
  // No event of this game earns a badge or fills a per-level value.
  if (r.Badges != 0) return "the record holds badges, which no game earns";
  for (int k = 1; k <= kBestSlots; ++k) {
    if (r.Best[k] != 0) return "the record holds per-level values, which no game writes";
  }
  return "";
}

ReplayChecker::ReplayChecker(int week, const ReplayLimits& limits)
    : ReplayChecker([week](std::string_view bytes,
                           const StopCheck& stop) { return CheckReplay(bytes, week, stop); },
                    limits) {}

ReplayChecker::ReplayChecker(ReplayPlayer play, const ReplayLimits& limits)
    : play_(std::move(play)), limits_(limits) {}

int ReplayChecker::Running() {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

int ReplayChecker::Waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_;
}

void ReplayChecker::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  freed_.notify_all();
}

std::optional<ReplayChecker::Outcome> ReplayChecker::Enter(const std::vector<std::string>& client) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The most checks any of the client's keys holds running, or waiting.
  auto most = [&](int Held::*what) {
    int n = 0;
    for (const std::string& key : client) {
      const auto held = clients_.find(key);
      if (held != clients_.end()) n = std::max(n, held->second.*what);
    }
    return n;
  };
  auto free = [&] { return running_ < limits_.concurrent && most(&Held::running) == 0; };
  auto add = [&](int Held::*what, int n) {
    for (const std::string& key : client) {
      Held& held = clients_[key];
      held.*what += n;
      if (held.running == 0 && held.waiting == 0) clients_.erase(key);
    }
  };
  if (stopping_) return Outcome::kStopping;
  if (!free()) {
    if (most(&Held::waiting) > 0) return Outcome::kClientBusy;
    if (waiting_ >= limits_.waiting) return Outcome::kBusy;
    ++waiting_;
    add(&Held::waiting, 1);
    const bool got = freed_.wait_for(lock, limits_.wait, [&] { return stopping_ || free(); });
    --waiting_;
    add(&Held::waiting, -1);
    if (stopping_) return Outcome::kStopping;
    if (!got) return most(&Held::running) > 0 ? Outcome::kClientBusy : Outcome::kBusy;
  }
  ++running_;
  add(&Held::running, 1);
  return std::nullopt;
}

void ReplayChecker::Leave(const std::vector<std::string>& client) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
    for (const std::string& key : client) {
      Held& held = clients_[key];
      if (--held.running == 0 && held.waiting == 0) clients_.erase(key);
    }
  }
  // The one waiting for this client's check may not be the first in line.
  freed_.notify_all();
}

ReplayChecker::Verdict ReplayChecker::Check(std::string_view replay,
                                            const std::vector<std::string>& client) {
  if (replay.size() > kMaxVerifiedReplayBytes) {
    return Refused("larger than " + std::to_string(kMaxVerifiedReplayBytes / 1024) + " KiB");
  }
  if (std::optional<Outcome> refused = Enter(client)) return {*refused, {}, ""};
  Verdict verdict = Play(replay);
  Leave(client);
  return verdict;
}

ReplayChecker::Verdict ReplayChecker::Play(std::string_view replay) {
  const Clock::time_point deadline = Clock::now() + limits_.wall;
  const std::chrono::nanoseconds cpu_end = ThreadCpuTime() + limits_.cpu;
  enum class Why { kNone, kStopping, kCpu, kWall } why = Why::kNone;
  const StopCheck stop = [&] {
    if (stopping_) {
      why = Why::kStopping;
    } else if (ThreadCpuTime() > cpu_end) {
      why = Why::kCpu;
    } else if (Clock::now() > deadline) {
      why = Why::kWall;
    }
    return why != Why::kNone;
  };
  ReplayCheck check;
  try {
    check = play_(replay, stop);
  } catch (const std::bad_alloc&) {
    return Refused("replaying it needs too much memory");
  }
  if (!check.outcome.stopped) return Judged(check);
  switch (why) {
    case Why::kStopping: return {Outcome::kStopping, {}, ""};
    case Why::kCpu:
      return Refused("replaying it takes more than " + Span(limits_.cpu) + " of CPU time");
    case Why::kWall:
    case Why::kNone: break;
  }
  return {Outcome::kFailed, {}, "the replay check took more than " + Span(limits_.wall)};
}

}  // namespace scored
