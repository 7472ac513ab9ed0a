// Work in a forked child, measured by the kernel's peak resident size of that child.
#include "support/child_process.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace testing_support {
namespace {

int64_t AddressSpaceInUse() {
  long pages = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return static_cast<int64_t>(pages) * sysconf(_SC_PAGESIZE);
}

// The child's exit status and peak resident bytes.
ChildRun Fork(const std::function<bool()>& work, int64_t address_space) {
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t pid = fork();
  if (pid == 0) {
    if (address_space > 0) {
      const rlim_t limit = static_cast<rlim_t>(AddressSpaceInUse() + address_space);
      const rlimit rl{limit, limit};
      setrlimit(RLIMIT_AS, &rl);
    }
    // An exception escaping `work` ends the child as it would end the game, instead of
    // unwinding into the test runner's copy in this process.
    bool ok = false;
    try {
      ok = work();
    } catch (...) {
      std::abort();
    }
    // _exit: the child must not run the parent's exit handlers or test reporting.
    _exit(ok ? 0 : 1);
  }
  ChildRun run;
  if (pid < 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.exited = WIFEXITED(status);
  run.exit_code = run.exited ? WEXITSTATUS(status) : -1;
  run.peak_growth = int64_t{usage.ru_maxrss} * 1024;
  return run;
}

}  // namespace

ChildRun RunInChild(const std::function<bool()>& work, int64_t address_space) {
  const int64_t baseline = Fork([] { return true; }, 0).peak_growth;
  ChildRun run = Fork(work, address_space);
  run.peak_growth -= baseline;
  return run;
}

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

}  // namespace testing_support
