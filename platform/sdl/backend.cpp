// Builds the real back-end and wires the event pump: Flip and Delay feed SDL's events to
// the input service.
#include <SDL.h>

#include <cstdio>

#include "platform/sdl/audio.h"
#include "platform/sdl/display_lost.h"
#include "platform/sdl/graphics.h"
#include "platform/sdl/input.h"
#include "platform/sdl/sdl.h"
#include "platform/sdl/system.h"

namespace platform::sdl {

Backend CreateBackend() {
  // The game-controller part reads SDL_GAMECONTROLLERCONFIG, the player's own mappings.
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "vornic: SDL could not start: %s\n", SDL_GetError());
  }
  // Without video the game can still run its logic; opening a display will then fail.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "vornic: no display: %s\n", SDL_GetError());
  } else {
    WatchForLostDisplay();
  }
  auto graphics = std::make_unique<SdlGraphics>();
  auto input = std::make_unique<SdlInput>(*graphics);
  return AssembleBackend(std::move(graphics), std::move(input));
}

Backend AssembleBackend(std::unique_ptr<SdlGraphics> graphics, std::unique_ptr<SdlInput> input) {
  auto system = std::make_unique<SdlSystem>();
  system->SetEventSink(input.get());
  graphics->SetEventSink(input.get());
  Backend backend;
  backend.system = std::move(system);
  backend.graphics = std::move(graphics);
  backend.input = std::move(input);
  backend.audio = std::make_unique<SdlAudio>();
  return backend;
}

}  // namespace platform::sdl
