// Headless clock: time moves only when the game sleeps.
#include <ctime>

#include "platform/headless/headless.h"

namespace platform::headless {

void HeadlessSystem::Delay(int ms) {
  // Time moves before the poll, so events up to the new millisecond fire in it. Zero or less adds
  // no time but still polls.
  if (ms > 0) now_ms += ms;
  input_->PollSystem();
}

namespace {
std::string Format(int64_t unix_time, const char* format) {
  std::time_t t = static_cast<std::time_t>(unix_time);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}
}  // namespace

System::DateTime HeadlessSystem::CurrentDateTime() {
  // Read once so date and time agree; with the starting values they read "05 Mar 2010" and
  // "18:30:01", in UTC.
  const int64_t now = UnixTime();
  return {Format(now, "%d %b %Y"), Format(now, "%H:%M:%S")};
}

void HeadlessSystem::End(int code) {
  throw ExitRequest{code};
}

}  // namespace platform::headless
