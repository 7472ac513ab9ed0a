/*
 * Builds the four headless parts, joins them by raw pointers so that input and audio follow the
 * same clock and flip count, and passes their ownership to the platform layer.
 */
#include "platform/headless/headless.h"

namespace platform::headless {

Headless Install(std::vector<std::string> drivers) {
  auto input = std::make_unique<HeadlessInput>();
  auto system = std::make_unique<HeadlessSystem>(input.get());
  auto graphics = std::make_unique<HeadlessGraphics>(input.get());
  HeadlessSystem* sys = system.get();
  auto audio = std::make_unique<HeadlessAudio>([sys] { return sys->now_ms; }, std::move(drivers));
  input->frame_counter = &graphics->flips;
  input->clock = &system->now_ms;

  // These raw pointers are taken before the moves below empty the unique_ptrs; they are borrowed,
  // not owned.
  Headless h{system.get(), graphics.get(), input.get(), audio.get()};
  Backend backend;
  backend.system = std::move(system);
  backend.graphics = std::move(graphics);
  backend.input = std::move(input);
  backend.audio = std::move(audio);
  platform::Install(std::move(backend));
  return h;
}

}  // namespace platform::headless
