// The real clock, sleeping, local date and time, the developer trace on stderr, memory
// figures of the process, and the end of the process.
#pragma once
#include <chrono>

#include "platform/input.h"
#include "platform/system.h"

namespace platform::sdl {

class SdlSystem : public System {
 public:
  SdlSystem();
  // Closes SDL: the system is the last service to go.
  ~SdlSystem() override;

  // Delay hands the events that arrived while sleeping to `input` (set once by the
  // back-end), so waiting loops see fresh input.
  void SetEventSink(Input* input) { input_ = input; }

  int64_t Millisecs() override;
  int64_t Microsecs() override;
  void Delay(int ms) override;
  void DelayUs(int64_t us) override;
  DateTime CurrentDateTime() override;
  int64_t UnixTime() override;
  int64_t UtcTime() override;
  void Trace(const std::string& line) override;
  // Hands freed heap pages back to the system (once in kTrimEvery calls); the result is
  // the kilobytes the last of these returned.
  int CollectMemory() override;
  // Bytes of heap in use.
  int64_t MemoryInUse() override;
  [[noreturn]] void End(int code) override;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  Input* input_ = nullptr;
  static constexpr int kTrimEvery = 60;
  int64_t collect_calls_ = 0;
  int last_freed_kb_ = 0;
};

}  // namespace platform::sdl
