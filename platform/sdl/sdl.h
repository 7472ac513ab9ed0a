// The real back-end: SDL2 for the window, input and sound, our OpenGL renderer for
// engine 0.
#pragma once
#include <memory>

#include "platform/platform.h"

namespace platform::sdl {

// Starts SDL (video, events, joysticks and pads) and builds the four services. Without a display
// the back-end still comes up, but no display can be opened.
platform::Backend CreateBackend();

class SdlGraphics;
class SdlInput;
// The four services around a graphics and an input built by the caller (a benchmark's
// instrumented ones, say), wired like CreateBackend's; SDL must be started already.
platform::Backend AssembleBackend(std::unique_ptr<SdlGraphics> graphics,
                                  std::unique_ptr<SdlInput> input);

}  // namespace platform::sdl
