// Clock, sleeping, the developer trace channel and the end of the process.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

class System {
 public:
  virtual ~System() = default;

  // Milliseconds since an arbitrary origin.
  virtual int64_t Millisecs() = 0;
  // Microseconds from the same origin (a clock without them counts whole milliseconds).
  virtual int64_t Microsecs() { return Millisecs() * 1000; }
  // Sleeps for `ms` milliseconds (the headless clock simply advances).
  virtual void Delay(int ms) = 0;
  // Sleeps for `us` microseconds (less than a millisecond, to end a wait on time); a clock
  // without them sleeps a whole millisecond.
  virtual void DelayUs(int64_t us) { Delay(us > 0 ? 1 : 0); }
  // Today's date as "%d %b %Y" and the time as "%H:%M:%S" (local time), both of one reading
  // of the clock, so that together they never straddle midnight.
  struct DateTime {
    std::string date, time;
  };
  virtual DateTime CurrentDateTime() = 0;
  // Either text alone; two calls read the clock twice.
  std::string CurrentDate() { return CurrentDateTime().date; }
  std::string CurrentTime() { return CurrentDateTime().time; }
  // Seconds since 1970 of the current local calendar time (for time stamps).
  virtual int64_t UnixTime() = 0;
  // Seconds since 1970-01-01 00:00 UTC (the daily run's day, the same everywhere at once).
  virtual int64_t UtcTime() = 0;

  // One line to the developer's console; never to a file.
  virtual void Trace(const std::string& line) = 0;

  // A memory-collection step (returns a figure for the debug overlay) and the bytes in use.
  virtual int CollectMemory() = 0;
  virtual int64_t MemoryInUse() = 0;

  // Ends the run with `code`. The real back-end exits the process; the headless one
  // unwinds to the test's runner with an ExitRequest.
  [[noreturn]] virtual void End(int code) = 0;
};

// What the headless back-end throws from End().
struct ExitRequest {
  int code = 0;
};

}  // namespace platform
