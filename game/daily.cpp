// The daily run's seeds and the choice of each day's levels.
#include "game/daily.h"

#include "game/solve.h"

namespace {
// The route search behind each candidate: node and table bounds only (no clock), so every
// machine stops it at the same field and takes the same candidate.
constexpr int64_t kDailyNodes = 60'000;
constexpr int kDailyTableBits = 16;

// A 64-bit mix (splitmix64's finaliser): nearby dates and levels give unrelated seeds.
uint64_t Mix(uint64_t v) {
  v += 0x9E3779B97F4A7C15ull;
  v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ull;
  v = (v ^ (v >> 27)) * 0x94D049BB133111EBull;
  return v ^ (v >> 31);
}

// A seed the generator takes as it is (1 to 2^31 - 2).
int64_t GeneratorSeed(uint64_t v) { return static_cast<int64_t>(v % 2147483646u) + 1; }
}  // namespace

int64_t DailySeed(int date) { return GeneratorSeed(Mix(static_cast<uint64_t>(date))); }

int64_t DailyCandidateSeed(int date, int level, int candidate) {
  const uint64_t day = static_cast<uint64_t>(DailySeed(date));
  const uint64_t which = (static_cast<uint64_t>(level) << 16) | static_cast<uint64_t>(candidate);
  return GeneratorSeed(Mix(day ^ Mix(which)));
}

DailyChoice GetDailyLevel(LevelState& f, int date, int level, RandomState& rng) {
  if (level > kDailySearchedLevels) {
    const int64_t seed = DailyCandidateSeed(date, level, 0);
    GetSeededLevel(f, level, kDailyMode, seed, rng);
    return {seed, 0, -1, false, false};
  }
  SolveLimits limits;
  limits.max_nodes = kDailyNodes;
  limits.table_bits = kDailyTableBits;
  limits.max_lives = kDailyMostLives;
  DailyChoice best;
  best.lives = -1;
  for (int k = 0; k < kDailyCandidates; ++k) {
    const int64_t seed = DailyCandidateSeed(date, level, k);
    GetSeededLevel(f, level, kDailyMode, seed, rng);
    const Solution s = SolveField(f, limits);
    const int lives = s.found ? s.lives_lost : -1;
    if (lives >= 0 && lives <= kDailyMostLives) return {seed, k, lives, false, true};
    if (lives >= 0 && (best.lives < 0 || lives < best.lives)) best = {seed, k, lives, true, true};
    if (k == 0 && best.lives < 0) best = {seed, k, -1, true, true};
  }
  GetSeededLevel(f, level, kDailyMode, best.seed, rng);
  return best;
}
