// System services of the real back-end.
#include "platform/sdl/system.h"

#include <SDL.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace platform::sdl {
namespace {

std::string Format(const std::tm& local, const char* format) {
  char text[64];
  size_t n = std::strftime(text, sizeof text, format, &local);
  return std::string(text, n);
}

// Resident pages of the process, from /proc/self/statm; 0 when it cannot be read.
long ResidentPages() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long size = 0, resident = 0;
  if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident;
}

}  // namespace

SdlSystem::SdlSystem() = default;

SdlSystem::~SdlSystem() { SDL_Quit(); }

int64_t SdlSystem::Millisecs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

int64_t SdlSystem::Microsecs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

void SdlSystem::Delay(int ms) {
  if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
  if (input_) input_->PollSystem();
}

void SdlSystem::DelayUs(int64_t us) {
  if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
  if (input_) input_->PollSystem();
}

System::DateTime SdlSystem::CurrentDateTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {Format(local, "%d %b %Y"), Format(local, "%H:%M:%S")};
}

int64_t SdlSystem::UnixTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The local wall-clock time read as if it were UTC.
  return static_cast<int64_t>(timegm(&local));
}

int64_t SdlSystem::UtcTime() { return static_cast<int64_t>(std::time(nullptr)); }

void SdlSystem::Trace(const std::string& line) {
  // Labelled, so a player who started the game from a terminal can tell where it came from.
  std::fprintf(stderr, "vornic: %s\n", line.c_str());
  std::fflush(stderr);
}

// The frame hook asks every second frame. Handing free pages back walks the whole heap
// and reading /proc costs system calls, so the real work is done once in kTrimEvery calls
// (about two seconds at 60 frames); the calls between repeat the last figure.
int SdlSystem::CollectMemory() {
  if (collect_calls_++ % kTrimEvery != 0) return last_freed_kb_;
  long before = ResidentPages();
  malloc_trim(0);
  long freed = before - ResidentPages();
  last_freed_kb_ = freed > 0 ? static_cast<int>(freed * (sysconf(_SC_PAGESIZE) / 1024)) : 0;
  return last_freed_kb_;
}

int64_t SdlSystem::MemoryInUse() {
  struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

void SdlSystem::End(int code) {
  std::fflush(nullptr);
  SDL_Quit();
  std::exit(code);
}

}  // namespace platform::sdl
