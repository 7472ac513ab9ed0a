// How long GetLevel takes: first levels and long late ones on every difficulty.
#include <chrono>
#include <cstdio>

#include "game/difficulty.h"
#include "game/level.h"

int main() {
  using Clock = std::chrono::steady_clock;
  constexpr int kRepeats = 2000;
  std::printf("%-8s %-6s %12s\n", "mode", "level", "us per call");
  for (int mode = kEasy; mode <= kHard; ++mode) {
    for (int level : {1, 10, 50, 200}) {
      LevelState field;
      RandomState rng;
      const auto start = Clock::now();
      for (int i = 0; i < kRepeats; ++i) GetLevel(field, level, mode, rng);
      const std::chrono::duration<double, std::micro> took = Clock::now() - start;
      std::printf("%-8d %-6d %12.2f\n", mode, level, took.count() / kRepeats);
    }
  }
  return 0;
}
