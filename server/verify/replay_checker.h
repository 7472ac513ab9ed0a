// Replaying the replay of a verified upload with the game's own rules, on the worker thread
// of the upload. A check plays a world of its own and touches nothing else (game/replay_check.h),
// so checks run side by side on any workers. Each is held to a CPU time and a wall-clock
// time, and Stop ends the running ones within a few thousand steps. Only so many run at once;
// a few more uploads wait a moment for one of them. A client (its address, its account) runs
// one check at a time and may have one more waiting, so one client can't take the checks of all.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "functions/scores.h"
#include "game/replay_check.h"

namespace scored {

// What a replay played to, and what its header claimed.
struct ReplayFacts {
  int64_t week = 0;        // the header's catalogue number
  int64_t difficulty = 0;  // the header's, as the play used it
  int64_t daily = 0;       // the header's day of a daily run (YYYYMMDD), 0 on a difficulty
  int64_t score = 0;       // played
  int64_t level = 0;       // played: the level the game ended on
  int64_t steps = 0;       // logic steps played
  int64_t quit = 0;        // played: the record's Quit (1: a hole or Quit ended it)
  int64_t claimed_score = 0, claimed_level = 0;  // the header's
};

// Why a replay that played to `facts` does not prove `record` on the server of `week`, for the
// daily table of `day` (0: a week's table): it is of another day or not of a daily run (or, for
// a week's table, of one), its header claims another result than it plays to, or the record's
// score, difficulty or ending differ from the game's, or it holds badges or per-level values
// no game earns. Empty when it proves the record.
std::string Disproof(const ReplayFacts& facts, const Scores& record, int week, int day = 0);

struct ReplayLimits {
  int concurrent = 16;  // checks at once; the server's default is one per worker (--threads)
  int waiting = 4;      // uploads waiting for a check, each `wait` at most; past it: busy
  // Short: the game gives a whole request 3 s.
  std::chrono::milliseconds wait{1000};
  // The check's own CPU time (its thread's). The dearest replay, three hours of steps, takes
  // some milliseconds: past this, something in the play is wrong, and the replay is refused.
  std::chrono::milliseconds cpu{1000};
  // From start to verdict: past this the machine is overloaded, not the replay at fault.
  std::chrono::milliseconds wall{2000};
};

// Plays replay bytes: CheckReplay for the week served, or a stand-in of the tests. `stop` is
// asked now and then; true ends the play (outcome.stopped).
using ReplayPlayer = std::function<ReplayCheck(std::string_view bytes, const StopCheck& stop)>;

class ReplayChecker {
 public:
  // Checks replays as the game of catalogue number `week`.
  ReplayChecker(int week, const ReplayLimits& limits);
  ReplayChecker(ReplayPlayer play, const ReplayLimits& limits);
  ReplayChecker(const ReplayChecker&) = delete;
  ReplayChecker& operator=(const ReplayChecker&) = delete;

  enum class Outcome {
    kPlayed,      // `facts` holds what it played to
    kRefused,     // the replay is damaged, foreign, impossible or past its CPU time: `reason`
    kBusy,        // every check is taken and the waiting room is full (or the wait ran out)
    kClientBusy,  // the client's check runs and its one more waits (or the wait ran out)
    kStopping,    // Stop came first, or during the check
    kFailed,      // the check ran past its wall-clock time: `reason`
  };
  struct Verdict {
    Outcome outcome = Outcome::kFailed;
    ReplayFacts facts;
    std::string reason;
  };
  // Plays `replay` on the calling thread for the client known by each of `client` (such as
  // "address 10.0.0.1" and "account Tess"); returns within the wall-clock time, plus the
  // wait for a free check.
  Verdict Check(std::string_view replay, const std::vector<std::string>& client);
  // From any thread: the running checks end kStopping at their next look at the time, and the
  // waiting ones, and any later one, at once, so a stopping server waits for no replay.
  void Stop();

  // Checks running now and checks waiting for one (for the tests of the bounds).
  int Running();
  int Waiting();

 private:
  struct Held {  // a client's checks
    int running = 0, waiting = 0;
  };
  std::optional<Outcome> Enter(const std::vector<std::string>& client);
  void Leave(const std::vector<std::string>& client);
  Verdict Play(std::string_view replay);

  const ReplayPlayer play_;
  const ReplayLimits limits_;
  std::mutex mutex_;  // guards running_, waiting_ and clients_
  std::condition_variable freed_;
  int running_ = 0, waiting_ = 0;
  std::unordered_map<std::string, Held> clients_;  // only those holding a check
  std::atomic<bool> stopping_ = false;
};

}  // namespace scored
