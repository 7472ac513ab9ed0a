// Runs a piece of work in a child process and reports how it ended and how much memory it
// took, so a test can show that bad input neither ends the process nor takes a gigabyte.
#pragma once
#include <cstdint>
#include <functional>

namespace testing_support {

struct ChildRun {
  bool exited = false;     // ended through exit, not by a signal (abort, crash)
  int exit_code = -1;
  int64_t peak_growth = 0;  // peak resident bytes above those of a child doing nothing
};

// `work` runs in a forked child whose exit code is its result (0 for true). `address_space`,
// when above 0, limits the child's address space to that many bytes above what it holds
// at the start, so allocations beyond it fail.
ChildRun RunInChild(const std::function<bool()>& work, int64_t address_space = 0);

// True when the build runs under AddressSanitizer, whose reserved shadow memory makes an
// address-space limit meaningless.
bool UnderAddressSanitizer();

}  // namespace testing_support
