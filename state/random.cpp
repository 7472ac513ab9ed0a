// The random generator: Park-Miller minimal standard with multiplier 48271.
#include "state/random.h"

namespace {
constexpr int64_t kModulus = 2147483647;  // 2^31 - 1
constexpr int64_t kMultiplier = 48271;
constexpr int64_t kDefaultSeed = 4660;

RandomState Program;
}  // namespace

const RandomState& Rng = Program;

void RandomState::SeedRnd(int64_t v) {
  s = v & kModulus;
  if (s == 0 || s == kModulus) s = kDefaultSeed;
}

double RandomState::Rnd() {
  s = s * kMultiplier % kModulus;
  const int64_t a = s & 0x1FFFFFFC;
  s = s * kMultiplier % kModulus;
  const int64_t b = s & 0x1FFFFFF8;
  return (static_cast<double>(a) + static_cast<double>(b) / 134217728.0) / 536870912.0;
}

int RandomState::Rand(int fmin, int fmax) {
  const int64_t range = static_cast<int64_t>(fmax) - fmin;
  const double r = Rnd();
  // Both branches stay within [min(fmin, fmax), max(fmin, fmax)], so the result fits an int.
  if (range > 0) return static_cast<int>(fmin + static_cast<int64_t>(r * static_cast<double>(range + 1)));
  return static_cast<int>(fmax + static_cast<int64_t>(r * static_cast<double>(1 - range)));
}

void RandomState::SkipRnd(int64_t draws) {
  if (draws <= 0) return;
  // Each draw is two steps: multiply by 48271^(2 draws) mod 2^31 - 1, by squaring.
  int64_t factor = 1, base = kMultiplier * kMultiplier % kModulus;
  for (int64_t n = draws; n > 0; n >>= 1) {
    if (n & 1) factor = factor * base % kModulus;
    base = base * base % kModulus;
  }
  s = s * factor % kModulus;
}

void SeedRnd(int64_t v) { Program.SeedRnd(v); }
double Rnd() { return Program.Rnd(); }
int Rand(int fmin, int fmax) { return Program.Rand(fmin, fmax); }
void SkipRnd(int64_t draws) { Program.SkipRnd(draws); }
void ResetRandomState() { Program = RandomState{}; }
