// libFuzzer's entry for one target, chosen by name when the executable is built.
#include <cstdlib>
#include <cstring>

#include "fuzz/targets/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::TargetFn run = [] {
    for (const fuzz::Target& target : fuzz::kTargets)
      if (std::strcmp(target.name, VORNIC_FUZZ_TARGET) == 0) return target.run;
    std::abort();
  }();
  return run(data, size);
}
