// The display engines by name: one row each, by its number in settings slot 3. The
// back-end's own row (platform/sdl/graphics.cpp) says how to start it.
#pragma once

#include "platform/graphics.h"

namespace platform {

struct EngineNames {
  Engine number;
  const char* setup;  // its value of "GFX Engine" in Setup.ini
  const char* label;  // the options panel's button, "first line|second line"
  const char* log;    // Debug.txt's line when the display opens with it
  // Debug.txt's line when Setup.ini chooses it; none for the default engine, whose line
  // leaves the slot as the defaults set it.
  const char* setup_log;
};

// Our OpenGL renderer, and SDL's accelerated and software renderers standing in for the
// DirectX 9 and DirectX 7 engines whose names the setup file keeps.
inline constexpr EngineNames kEngineNames[] = {
    {kEngineOpenGL, "OpenGL", "OpenGL|Optimum", "\tUsing OpenGL Driver", nullptr},
    {kEngineAccelerated, "DX9", "Accelerated|Alternative", "\tUsing DirectX 9 Driver",
     "\tDirectX 9 Mode"},
    {kEngineSoftware, "DX7", "Software|Backup", "\tUsing DirectX 7 Driver", "\tDirectX 7 Mode"},
};

// The row of engine `number`; nullptr when there is none.
inline const EngineNames* FindEngineNames(int number) {
  for (const EngineNames& e : kEngineNames)
    if (e.number == number) return &e;
  return nullptr;
}

}  // namespace platform
