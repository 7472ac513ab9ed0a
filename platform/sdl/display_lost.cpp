// A display that goes away (its X server ended, a forwarded session dropped) ends the game
// at once: Xlib's own handler calls exit(), whose destructors would call into SDL and Xlib
// on the dead connection and never return; ours saves what the game can and leaves by
// _exit, which runs none.
#include "platform/sdl/display_lost.h"

// Before Xlib, whose macros (DisplayWidth, Bool, ...) would rewrite our declarations.
#include "platform/platform.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstring>

namespace platform::sdl {
namespace {

void Say(const char* text) {
  ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

int OnDisplayLost(Display*) {
  // The saver writes files only; a second loss while it runs ends things there.
  static bool lost = false;
  if (!lost) {
    lost = true;
    Say("vornic: the display was lost; saving settings and scores, then ending\n");
    SaveOnDisplayLost();
  }
  _exit(kDisplayLostExit);
}

}  // namespace

void WatchForLostDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(OnDisplayLost);
}

}  // namespace platform::sdl
