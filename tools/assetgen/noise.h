// Seeded randomness for the generator: a small fixed generator and smooth value noise.
// Everything is integer-hashed, so the same seed gives the same asset on every machine.
#pragma once

#include <cstdint>

namespace assetgen {

class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint64_t Next();
  float Unit();                       // 0 <= value < 1
  float Range(float lo, float hi);    // lo <= value < hi
  int Int(int lo, int hi);            // lo..hi inclusive

 private:
  uint64_t s_;
};

// Value noise with period-free lattice hashing; about 0..1, smooth at scale 1 per cell.
float ValueNoise(float x, float y, uint32_t seed);
// Sum of `octaves` layers of value noise, each twice as fine and half as strong; about 0..1.
float Fbm(float x, float y, uint32_t seed, int octaves);

}  // namespace assetgen
