// The real back-end: SDL2 for the window, input and sound, our OpenGL renderer for
// engine 0.
#pragma once
#include "platform/platform.h"

namespace platform::sdl {

// Starts SDL (video, events, joysticks) and builds the four services. Without a display
// the back-end still comes up, but no display can be opened.
platform::Backend CreateBackend();

}  // namespace platform::sdl
