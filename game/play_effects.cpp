// The crumble and fall animations of the play screen, from crumble.png (4 frames) and the
// figure's falling frames 5 to 7 in Wah.png.
#include "game/play_effects.h"

#include "functions/assets.h"
#include "functions/draw.h"
#include "game/level.h"
#include "game/play.h"

namespace {
constexpr int kCrumbleFrames = 4;
constexpr int kCrumbleHold = 5;  // frames each picture stays: 20 frames in all
constexpr int kFallFirst = 5;    // the figure's falling frames in Wah.png
constexpr int kFallFrames = 3;
constexpr int kFallHold = 10;
constexpr int kFigureLift = 22;  // as the standing figure, so the fall starts where it stood

struct Crumble {
  int x = 0, y = 0;
  int age = -1;  // frames shown; -1 for a free slot
};
// A step takes 8 frames, so at most three crumbles overlap.
Crumble crumbles[4];

int ScreenX(int cell) { return static_cast<int>(static_cast<float>(cell * kCellSize) + Field.scrollx); }
int ScreenY(int cell) { return static_cast<int>(static_cast<float>(cell * kCellSize) + Field.scrolly); }
}  // namespace

void StartCrumble(int x, int y) {
  Crumble* slot = &crumbles[0];
  for (Crumble& c : crumbles) {
    if (c.age < 0) {
      slot = &c;
      break;
    }
    if (c.age > slot->age) slot = &c;  // all busy: the oldest makes way
  }
  *slot = Crumble{x, y, 0};
}

void ClearCrumbles() {
  for (Crumble& c : crumbles) c.age = -1;
}

void DrawCrumbles() {
  for (Crumble& c : crumbles) {
    if (c.age < 0) continue;
    drawimg(Assets.Crumble, ScreenX(c.x), ScreenY(c.y), c.age / kCrumbleHold, 1);
    if (++c.age >= kCrumbleFrames * kCrumbleHold) c.age = -1;
  }
}

void DrawFall(int frame) {
  if (frame >= kFallFrames * kFallHold) return;
  const int drawx = static_cast<int>(static_cast<float>(Field.px * kCellSize + Play.pox) + Field.scrollx);
  const int drawy = static_cast<int>(static_cast<float>(Field.py * kCellSize + Play.poy) + Field.scrolly - kFigureLift);
  drawimg(Assets.Wah, drawx, drawy, kFallFirst + frame / kFallHold, 1);
}
