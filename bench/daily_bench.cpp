// How long a daily level takes to choose at its start (the candidates' route searches
// included), and which candidate each took, over a few weeks of days.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "game/daily.h"

int main() {
  using Clock = std::chrono::steady_clock;
  constexpr int kFirstDay = 20270101;
  constexpr int kDays = 28;
  constexpr int kLevels[] = {1, 2, 3, 5, 8, 12, 20, 30};
  std::printf("%-6s %10s %10s %10s %9s %9s\n", "level", "mean ms", "worst ms", "candidate",
              "worst", "fallbacks");
  for (int level : kLevels) {
    double total = 0, worst = 0;
    int candidates = 0, worst_candidate = 0, fallbacks = 0;
    for (int k = 0; k < kDays; ++k) {
      const int date = kFirstDay + k;  // January: every day a real one
      LevelState field;
      RandomState rng;
      const auto start = Clock::now();
      const DailyChoice c = GetDailyLevel(field, date, level, rng);
      const std::chrono::duration<double, std::milli> took = Clock::now() - start;
      total += took.count();
      worst = std::max(worst, took.count());
      candidates += c.candidate;
      worst_candidate = std::max(worst_candidate, c.candidate);
      fallbacks += c.fallback ? 1 : 0;
    }
    std::printf("%-6d %10.2f %10.2f %10.2f %9d %9d\n", level, total / kDays, worst,
                static_cast<double>(candidates) / kDays, worst_candidate, fallbacks);
  }
  return 0;
}
