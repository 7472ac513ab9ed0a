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
  void Delay(int ms) override;
  DateTime CurrentDateTime() override;
  int64_t UnixTime() override;
  void Trace(const std::string& line) override;
  // Hands freed heap pages back to the system; the result is the kilobytes returned.
  int CollectMemory() override;
  // Bytes of heap in use.
  int64_t MemoryInUse() override;
  [[noreturn]] void End(int code) override;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  Input* input_ = nullptr;
};

}  // namespace platform::sdl
