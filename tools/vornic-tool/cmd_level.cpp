// vornic-tool level: prints the field a level and difficulty build, for checking levels by eye
// and for comparing builds.
#include <cstdio>
#include <string>
#include <vector>

#include "game/difficulty.h"
#include "game/level.h"
#include "tools/vornic-tool/command.h"
#include "tools/vornic-tool/level_text.h"

void tool::PrintLevel(const LevelState& Field) {
  int exit_x = Field.px, exit_y = Field.py;
  std::string rows;
  rows.reserve((kMapLast + 2) * (kMapLast + 1));
  for (int y = 0; y <= kMapLast; ++y) {
    for (int x = 0; x <= kMapLast; ++x) {
      const int v = Field.At(x, y);
      if (v == kExitNew) {
        exit_x = x;
        exit_y = y;
      }
      rows += v == 0 ? '.' : static_cast<char>('0' + v);
    }
    rows += '\n';
  }
  std::printf("start %d %d\nexit %d %d\ntotal %d\ntotalon %d\n%s", Field.px, Field.py, exit_x,
              exit_y, Field.Total, Field.TotalOn, rows.c_str());
}

namespace {
// Checks the two arguments, sets the difficulty and then builds the level into the shared Field,
// which is read back cell by cell. The start, exit and totals are printed ahead of the grid. The
// static Command at the end registers the handler.
constexpr const char* kUsage = "level LEVEL DIFFICULTY  (LEVEL 1 up, DIFFICULTY 0 Easy, 1 Medium, 2 Hard)";

int RunLevel(const std::vector<std::string>& args) {
  int level = 0, difficulty = 0;
  if (args.size() != 2 || !tool::ParseInt(args[0], level) || !tool::ParseInt(args[1], difficulty) ||
      level < 1 || difficulty < kEasy || difficulty > kHard) {
    std::fprintf(stderr, "usage: vornic-tool %s\n", kUsage);
    return 2;
  }
  LevelState Field;
  RandomState rng;
  GetLevel(Field, level, difficulty, rng);
  tool::PrintLevel(Field);
  return 0;
}

const tool::Command kLevel("level", kUsage, RunLevel);
}  // namespace
