/*
 * Turns a failed fuzz check into a crash.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz/targets/targets.h"

namespace fuzz {

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  // Aborting makes libFuzzer save the input.
  std::abort();
}

}  // namespace fuzz
