// One real back-end for the whole test program: SDL starts once and closes at exit.
#pragma once
#include <SDL.h>

#include "platform/sdl/graphics.h"
#include "platform/sdl/input.h"
#include "platform/sdl/sdl.h"

namespace sdl_test {

inline platform::Backend& SharedBackend() {
  static platform::Backend backend = platform::sdl::CreateBackend();
  return backend;
}

inline platform::sdl::SdlGraphics& SharedGraphics() {
  return static_cast<platform::sdl::SdlGraphics&>(*SharedBackend().graphics);
}

inline platform::sdl::SdlInput& SharedInput() {
  return static_cast<platform::sdl::SdlInput&>(*SharedBackend().input);
}

inline bool HaveDisplay() {
  SharedBackend();
  return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

}  // namespace sdl_test
