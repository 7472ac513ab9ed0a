// The program's one random generator: Park-Miller minimal standard (multiplier 48271).
// Every module that draws random numbers uses this one, so levels come out the same on every
// run and installation.
#pragma once
#include <cstdint>

// Written only by state/random.cpp.
struct RandomState {
  int64_t s = 4660;  // 1 to 2^31 - 2
};

extern RandomState Rng;

// Seeds with the low 31 bits of `v`; a seed of 0 or 2^31 - 1 becomes 4660.
void SeedRnd(int64_t v);
// A real number in [0, 1) made from two steps of the generator.
double Rnd();
// An integer from fmin to fmax, both included (either order works); two steps of the generator.
int Rand(int fmin, int fmax);
// Moves the generator on exactly as `draws` calls of Rand or Rnd would, in a few dozen
// multiplications however many there are (the music discards thousands at a time).
void SkipRnd(int64_t draws);
