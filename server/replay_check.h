// Replaying the replay of a verified upload with the game's own play loop. The loop and the
// framework under it keep global state, and a replay is outside bytes: so each replay runs in
// a child process of its own (the server itself in its hidden mode, see
// server/replay_child.h), given the bytes on its standard input, held to a CPU time, a memory
// size and a wall-clock time, and killed past them; its one-line verdict comes back on a pipe.
// Only so many children run at once; a few more uploads wait a moment for one of them. A client
// (its address, its account) runs one check at a time and may have one more waiting, so one
// client can't take the checks of all.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "functions/scores.h"

namespace scored {

// What a replay played to, and what its header claimed. The child's verdict line.
struct ReplayFacts {
  int64_t week = 0;        // the header's catalogue number
  int64_t difficulty = 0;  // the header's, as the play loop used it
  int64_t score = 0;       // played
  int64_t level = 0;       // played: the level the game ended on
  int64_t steps = 0;       // logic steps played
  int64_t quit = 0;        // played: the record's Quit (1: a hole or Quit ended it)
  int64_t claimed_score = 0, claimed_level = 0;  // the header's
};

// "played week W difficulty D score S level L steps N quit Q claimed S L" (each value in
// decimal, as signed as its field), or "refused REASON" (the reason on one line, at most 200
// characters).
std::string VerdictLine(const ReplayFacts& facts);
std::string RefusalLine(std::string_view reason);
// Reads a verdict line: the facts, or nothing with the refusal's reason (or "no verdict" for a
// line that is neither) in `reason`.
std::optional<ReplayFacts> ReadVerdictLine(std::string_view line, std::string* reason);

// Why a replay that played to `facts` does not prove `record` on the server of `week`: its
// header claims another result than it plays to, or the record's score, difficulty or ending
// differ from the game's, or it holds badges or per-level values no game earns. Empty when it proves
// the record.
std::string Disproof(const ReplayFacts& facts, const Scores& record, int week);

struct ReplayLimits {
  int concurrent = 2;  // children at once
  int waiting = 4;     // uploads waiting for a child, each `wait` at most; past it: busy
  // Short: the game gives a whole request 3 s.
  std::chrono::milliseconds wait{1000};
  int cpu_seconds = 5;                  // the child's CPU time (RLIMIT_CPU)
  uint64_t memory = 512ull << 20;       // its address space (RLIMIT_AS; not under AddressSanitizer)
  std::chrono::milliseconds wall{10000};  // from start to verdict
};

class ReplayChecker {
 public:
  // `command` is the child's program and arguments, such as {"/proc/self/exe", "--check-replay"}.
  ReplayChecker(std::vector<std::string> command, const ReplayLimits& limits);
  ~ReplayChecker();
  ReplayChecker(const ReplayChecker&) = delete;
  ReplayChecker& operator=(const ReplayChecker&) = delete;

  enum class Outcome {
    kPlayed,      // `facts` holds what it played to
    kRefused,     // the replay is damaged, foreign or impossible: `reason` says why
    kBusy,        // every child is taken and the waiting room is full (or the wait ran out)
    kClientBusy,  // the client's check runs and its one more waits (or the wait ran out)
    kStopping,    // Stop came first, or killed the child
    kFailed,      // the child could not run, was killed at a limit or said nothing: `reason`
  };
  struct Verdict {
    Outcome outcome = Outcome::kFailed;
    ReplayFacts facts;
    std::string reason;
  };
  // Replays `replay` in a child for the client known by each of `client` (such as "address
  // 10.0.0.1" and "account Tess"); blocks the calling thread until the verdict (the
  // wall-clock limit at most, plus the wait for a free child).
  Verdict Check(std::string_view replay, const std::vector<std::string>& client);
  // From any thread: the running children are killed and the waiting checks, and any later
  // one, end kStopping at once, so a stopping server waits for no replay.
  void Stop();

  // Children running now and checks waiting for one (for the tests of the bounds).
  int Running();
  int Waiting();

 private:
  struct Held {  // a client's checks
    int running = 0, waiting = 0;
  };
  std::optional<Outcome> Enter(const std::vector<std::string>& client);
  void Leave(const std::vector<std::string>& client);
  Verdict RunChild(std::string_view replay);

  const std::vector<std::string> command_;
  const ReplayLimits limits_;
  std::mutex mutex_;  // guards running_, waiting_ and clients_
  std::condition_variable freed_;
  int running_ = 0, waiting_ = 0;
  std::unordered_map<std::string, Held> clients_;  // only those holding a check
  std::atomic<bool> stopping_ = false;
  const int stop_fd_;  // an eventfd Stop writes to: it wakes the threads watching children
};

}  // namespace scored
