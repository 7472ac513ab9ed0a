// The game's entry: the real back-end, then the whole run.
#include "main/shell.h"
#include "platform/sdl/sdl.h"

int main() {
  platform::Install(platform::sdl::CreateBackend());
  RunGame();
}
