// Seeded randomness: splitmix64 steps and hashed value noise.
#include "noise.h"

#include <cmath>

namespace assetgen {

// The state advances by a fixed step and a scrambled copy is returned, so results depend only on
// the seed and the number of earlier draws.
uint64_t Rng::Next() {
  uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The top 24 bits fit a float exactly, so the largest result is (2^24 - 1) / 2^24 and rounding
// cannot reach 1.
float Rng::Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }

float Rng::Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

// Needs hi >= lo: with hi = lo - 1 the modulus would be zero.
int Rng::Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }

namespace {

float Lattice(int x, int y, uint32_t seed) {
  // Unsigned arithmetic lets negative coordinates and overflow wrap in a defined way.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

float ValueNoise(float x, float y, uint32_t seed) {
  // Floor, not truncation, keeps fractions in 0..1 below zero: x = -0.3 gives cell -1 and fraction
  // 0.7.
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = Smooth(x - x0), fy = Smooth(y - y0);
  float a = Lattice(x0, y0, seed), b = Lattice(x0 + 1, y0, seed);
  float c = Lattice(x0, y0 + 1, seed), d = Lattice(x0 + 1, y0 + 1, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float Fbm(float x, float y, uint32_t seed, int octaves) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += ValueNoise(x, y, seed + static_cast<uint32_t>(o) * 101u) * amp;
    norm += amp;
    x *= 2.0f;
    y *= 2.0f;
    amp *= 0.5f;
  }
  // Needs at least one octave, or this is 0 / 0. Two octaves weigh 0.5 and 0.25, so norm is 0.75.
  return sum / norm;
}

}  // namespace assetgen
