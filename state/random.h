// The random generator: Park-Miller minimal standard (multiplier 48271). A generator is a
// value: the program has one (Rng) for the music, the pause menu and the name entry, and each
// game world has its own, so levels come out the same on every run and installation whatever
// else draws numbers meanwhile.
#pragma once
#include <cstdint>

struct RandomState {
  int64_t s = 4660;  // 1 to 2^31 - 2

  // Seeds with the low 31 bits of `v`; a seed of 0 or 2^31 - 1 becomes 4660.
  void SeedRnd(int64_t v);
  // A real number in [0, 1) made from two steps of the generator.
  double Rnd();
  // An integer from fmin to fmax, both included (either order works); two steps.
  int Rand(int fmin, int fmax);
  // Moves on exactly as `draws` calls of Rand or Rnd would, in a few dozen multiplications
  // however many there are (the music discards thousands at a time).
  void SkipRnd(int64_t draws);
};

// The program's generator, read-only: the calls below are the only way to move it.
extern const RandomState& Rng;

// The same four calls on the program's generator.
void SeedRnd(int64_t v);
double Rnd();
int Rand(int fmin, int fmax);
void SkipRnd(int64_t draws);
// The program's generator as in a fresh process.
void ResetRandomState();
