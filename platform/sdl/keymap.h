// SDL's physical key positions as the game's key codes (the Windows virtual-key codes).
#pragma once
#include <SDL.h>

namespace platform::sdl {

// The key code for a key position, 0 for keys the game has no code for. Keys are taken by
// position on a United Kingdom layout: the key left of Return is "#" (222), the one left
// of 1 is "`" (223), the one right of ";" is "'" (192), the one right of left Shift is a
// backslash (226).
int KeyCodeFor(SDL_Scancode scancode);

}  // namespace platform::sdl
