#include "platform/platform.h"

#include <cassert>
#include <cstdlib>
#include <utility>

namespace platform {
namespace {
// Never destroyed by exit(): a destructor running then must not reach for a display that
// may be gone (System::End closes SDL itself; the process's end frees the rest).
Backend& current = *new Backend;
void (*display_lost_saver)() = nullptr;
}  // namespace

void SetDisplayLostSaver(void (*save)()) { display_lost_saver = save; }

void SaveOnDisplayLost() {
  if (display_lost_saver) std::exchange(display_lost_saver, nullptr)();
}

void Install(Backend backend) {
  Uninstall();
  current = std::move(backend);
}

void Uninstall() {
  // Audio and input may hold on to the display, so they go first.
  current.audio.reset();
  current.input.reset();
  current.graphics.reset();
  current.system.reset();
}

System& Sys() {
  assert(current.system);
  return *current.system;
}
void EndRun(int code) {
  Sys().End(code);
  std::abort();  // End never returns; this keeps the promise visible to the compiler
}

Graphics& Gfx() {
  assert(current.graphics);
  return *current.graphics;
}
Input& In() {
  assert(current.input);
  return *current.input;
}
Audio& Snd() {
  assert(current.audio);
  return *current.audio;
}

}  // namespace platform
