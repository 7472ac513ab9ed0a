// vornic-tool daily: prints a day's seed and the first level of its daily run, for checking
// that every build and machine makes the same day.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "game/daily.h"
#include "game/solve.h"
#include "tools/vornic-tool/command.h"
#include "tools/vornic-tool/level_text.h"

namespace {
constexpr const char* kUsage = "daily YYYY-MM-DD";

int RunDaily(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: vornic-tool %s\n", kUsage);
    return 2;
  }
  int date = 0;
  if (!ParseDailyDate(args[0], date)) {
    std::fprintf(stderr, "daily: %s is not a date of the form YYYY-MM-DD (years 2000 to 9999)\n",
                 args[0].c_str());
    return 1;
  }
  LevelState field;
  RandomState rng;
  const DailyChoice choice = GetDailyLevel(field, date, 1, rng);
  const Solution best = SolveField(field);
  // The day's seed, and on the same line which of level 1's candidates was taken and its
  // best route (for playing the day by script).
  std::printf("daily %s seed %" PRId64 " level 1 seed %" PRId64 " candidate %d lives %d%s",
              DailyDateText(date).c_str(), DailySeed(date), choice.seed, choice.candidate,
              choice.lives, choice.fallback ? " fallback" : "");
  std::printf(" route %s\n", best.found ? RouteText(best.moves).c_str() : "none");
  tool::PrintLevel(field);
  return 0;
}

const tool::Command kDaily("daily", kUsage, RunDaily);
}  // namespace
