// Ends the process at once, after the game's display-lost saver (platform/platform.h), when
// the X display goes away.
#pragma once

namespace platform::sdl {

// Call once the video subsystem is up; does nothing on drivers other than X11.
void WatchForLostDisplay();

}  // namespace platform::sdl
