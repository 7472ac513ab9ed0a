#include "platform/platform.h"

#include <cassert>
#include <cstdlib>

namespace platform {
namespace {
Backend current;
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
