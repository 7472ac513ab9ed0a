// The child side of a replay check. It trusts nothing it reads: the replay reader refuses what
// is damaged or foreign, and the parent holds this process to its CPU, memory and time limits.
#include "server/replay_child.h"

#include <unistd.h>

#include <iostream>
#include <new>
#include <string>

#include "game/replay_check.h"
#include "server/protocol.h"
#include "server/replay_check.h"
#include "state/app.h"

namespace scored {

namespace {

// The replay, or nothing when standard input holds more than an upload may carry.
std::optional<std::string> ReadInput() {
  std::string bytes;
  char buffer[4096];
  while (true) {
    ssize_t n = read(0, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
    if (bytes.size() > kMaxVerifiedReplayBytes) return std::nullopt;
  }
}

std::string Verdict(int week) {
  std::optional<std::string> bytes = ReadInput();
  if (!bytes) return RefusalLine("larger than " + std::to_string(kMaxVerifiedReplayBytes / 1024) + " KiB");
  SetGameWeek(week);
  const ReplayCheck check = CheckReplay(*bytes);
  if (!check.ok()) return RefusalLine(check.error);
  const Replay& r = check.replay;
  const ReplayOutcome& played = check.outcome;
  // The header's score is signed and may be any 64-bit value; a game scores in steps of 50
  // within 32 bits.
  if (r.score < 0 || r.score > kMaxScore || r.score % kScoreStep != 0) {
    return RefusalLine("its header claims a score of " + std::to_string(r.score) +
                       ", which no game reaches");
  }
  if (!played.ended) {
    return RefusalLine("its game has not ended after its " + std::to_string(r.steps) + " steps");
  }
  if (played.steps != r.steps) {
    return RefusalLine("its game ends after " + std::to_string(played.steps) + " steps, not " +
                       std::to_string(r.steps));
  }
  ReplayFacts facts;
  facts.week = r.week;
  facts.difficulty = r.difficulty;
  facts.score = played.score;
  facts.level = played.level;
  facts.steps = played.steps;
  facts.quit = played.quit ? 1 : 0;
  facts.claimed_score = r.score;
  facts.claimed_level = r.level;
  return VerdictLine(facts);
}

}  // namespace

int CheckReplayChild(int week) {
  // Only the two pipes are this process's business.
  close_range(3, ~0u, 0);
  std::string line;
  try {
    line = Verdict(week);
  } catch (const std::bad_alloc&) {
    line = RefusalLine("replaying it needs too much memory");
  }
  std::cout << line << "\n" << std::flush;
  return std::cout ? 0 : 1;
}

}  // namespace scored
