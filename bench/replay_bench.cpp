// Replays: what recording costs a step, how big a 10-minute game's replay is, how long a
// 10-minute game takes to check (played in a world of its own), and the most a ghost's
// catching up can take in one frame (a whole replay of the longest game).
//
//   build/bench/replay_bench [OUT.rpl]   (OUT.rpl: also write the 10-minute replay checked)
#include <chrono>
#include <cstdio>
#include <string>

#include "game/ghost.h"
#include "game/replay.h"
#include "game/replay_check.h"
#include "platform/files.h"
#include "state/app.h"
#include "state/random.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int64_t kTenMinutes = 10 * 60 * 60;

double MicrosSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// A player tapping and holding the controls: a direction (now and then with the action key)
// held 4 to 40 steps, then nothing for 2 to 30 steps.
Replay Tapping(int64_t steps) {
  Replay r;
  r.week = GameWeek();
  RandomState rng;
  rng.SeedRnd(117);
  const uint8_t directions[] = {kCtlUp, kCtlDown, kCtlLeft, kCtlRight};
  while (r.steps < steps) {
    uint8_t held = directions[rng.Rand(0, 3)];
    if (rng.Rand(0, 5) == 0) held |= kCtlAction;
    for (int n = rng.Rand(4, 40); n > 0 && r.steps < steps; --n) r.AddStep(held);
    for (int n = rng.Rand(2, 30); n > 0 && r.steps < steps; --n) r.AddStep(0);
  }
  return r;
}

// A game of `steps` steps standing on the start cell, quit from the pause menu at the end:
// the loop's work per step hardly depends on the input, and standing loses nothing.
Replay Standing(int64_t steps) {
  Replay r;
  r.week = GameWeek();
  r.build = ReplayBuildText();
  for (int64_t k = 0; k < steps; ++k) r.AddStep(0);
  r.quit = true;
  return r;
}
}  // namespace

int main(int argc, char** argv) {
  // Recording: one AddStep a step, as the play loop does.
  {
    constexpr int kRounds = 20;
    const Replay taps = Tapping(kTenMinutes);
    const auto start = Clock::now();
    size_t runs = 0;
    for (int round = 0; round < kRounds; ++round) {
      Replay r;
      r.runs.reserve(16384);
      for (const ControlRun& run : taps.runs)
        for (uint32_t k = 0; k < run.length; ++k) r.AddStep(run.controls);
      runs += r.runs.size();
    }
    const double ns = MicrosSince(start) * 1000 / (kRounds * static_cast<double>(kTenMinutes));
    std::printf("recording: %.2f ns a step (a frame is 16,667,000 ns); %zu runs\n", ns,
                runs / kRounds);
    const std::string bytes = EncodeReplay(taps);
    std::printf("10-minute game, tapping player: %zu runs, %zu bytes\n", taps.runs.size(),
                bytes.size());
    const auto read_start = Clock::now();
    const ReadReplay read = DecodeReplay(bytes);
    std::printf("reading it: %.0f us (%s)\n", MicrosSince(read_start),
                read.ok() ? "read" : read.error.c_str());
  }
  // Checking: a 10-minute game in a world.
  Replay standing = Standing(kTenMinutes);
  // The score and level the check finds are the header's: one run to learn them.
  const std::string probe = EncodeReplay(standing);
  const ReplayCheck first = CheckReplay(probe, GameWeek());
  standing.score = first.outcome.score;
  standing.level = first.outcome.level;
  const std::string bytes = EncodeReplay(standing);
  constexpr int kChecks = 20;
  ReplayCheck check;
  const auto start = Clock::now();
  for (int k = 0; k < kChecks; ++k) check = CheckReplay(bytes, GameWeek());
  const double took = MicrosSince(start) / kChecks;
  std::printf("checking a 10-minute game (%lld steps, %zu bytes): %.3f ms, %.1f ns a step, %s\n",
              static_cast<long long>(check.outcome.steps), bytes.size(), took / 1000,
              took * 1000 / static_cast<double>(kTenMinutes),
              check.Matches() ? "matches" : "differs");
  // A ghost of the longest game a replay holds, standing on level 1 throughout, caught up in
  // one frame to a level it never reaches: the most one frame of a ghost can cost.
  {
    const Replay longest = Standing(kMaxReplaySteps);
    Ghost g = MakeGhost(longest, "bench", 0, GameWeek());
    const auto ghost_start = Clock::now();
    StepGhost(g, 1, 2);
    std::printf("ghost catching up through a %lld-step replay in one frame: %.2f ms (%lld steps)\n",
                static_cast<long long>(longest.steps), MicrosSince(ghost_start) / 1000,
                static_cast<long long>(g.cursor ? g.cursor->taken() : 0));
  }
  if (argc > 1 && !platform::SaveFileAtomically(argv[1], bytes)) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
