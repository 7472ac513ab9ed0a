// The display engines: one row each, by its number in settings slot 3, with all there is to
// know of it: its name in the setup file, its button label, its lines in Debug.txt and how
// the real back-end starts it. Everything else reads these rows.
#pragma once

#include "platform/graphics.h"

namespace platform {

// How the real back-end (platform/sdl/graphics.cpp) starts an engine.
enum class EngineStart : int {
  kOurOpenGL,       // our OpenGL batch renderer, on a window made for OpenGL
  kSdlAccelerated,  // SDL's accelerated renderer
  kSdlSoftware,     // SDL's software renderer
};

struct EngineRow {
  Engine number;
  const char* setup;  // its value of "GFX Engine" in Setup.ini
  const char* label;  // the options panel's button, "first line|second line"
  const char* log;    // Debug.txt's line when the display opens with it
  // Debug.txt's line when Setup.ini chooses it; none for the default engine, whose line
  // leaves the slot as the defaults set it.
  const char* setup_log;
  EngineStart start;
};

// Our OpenGL renderer, and SDL's accelerated and software renderers standing in for the
// DirectX 9 and DirectX 7 engines whose names the setup file keeps.
inline constexpr EngineRow kEngines[] = {
    {kEngineOpenGL, "OpenGL", "OpenGL|Optimum", "\tUsing OpenGL Driver", nullptr,
     EngineStart::kOurOpenGL},
    {kEngineAccelerated, "DX9", "Accelerated|Alternative", "\tUsing DirectX 9 Driver",
     "\tDirectX 9 Mode", EngineStart::kSdlAccelerated},
    {kEngineSoftware, "DX7", "Software|Backup", "\tUsing DirectX 7 Driver", "\tDirectX 7 Mode",
     EngineStart::kSdlSoftware},
};

// The row of engine `number`; nullptr when there is none.
inline const EngineRow* FindEngine(int number) {
  for (const EngineRow& e : kEngines)
    if (e.number == number) return &e;
  return nullptr;
}

}  // namespace platform
