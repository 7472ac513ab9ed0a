// The services the game reaches the machine through, and the back-end in use.
#pragma once
#include <memory>

#include "platform/audio.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/system.h"

namespace platform {

struct Backend {
  std::unique_ptr<System> system;
  std::unique_ptr<Graphics> graphics;
  std::unique_ptr<Input> input;
  std::unique_ptr<Audio> audio;
};

// Makes `backend` the one in use; the previous one is destroyed.
void Install(Backend backend);
// Destroys the back-end in use.
void Uninstall();

System& Sys();
// Ends the run through the back-end in use (see System::End).
[[noreturn]] void EndRun(int code);
// What the game saves when its display is gone for good (its X server ended): the real
// back-end calls it once and then ends the process at once with kDisplayLostExit, running
// no destructor, since those would talk to the dead display. It must not touch the display.
void SetDisplayLostSaver(void (*save)());
void SaveOnDisplayLost();
constexpr int kDisplayLostExit = 3;

Graphics& Gfx();
Input& In();
Audio& Snd();

}  // namespace platform
