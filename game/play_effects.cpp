// The crumble and fall animations of the play screen, from crumble.png (4 frames) and the
// figure's falling frames 5 to 7 in Wah.png.
#include "game/play_effects.h"

#include "functions/assets.h"
#include "functions/draw.h"
#include "game/level.h"

namespace {
constexpr int kCrumbleFrames = 4;
constexpr int kCrumbleHold = 5;  // frames each picture stays: 20 frames in all
constexpr int kFallFirst = 5;    // the figure's falling frames in Wah.png
constexpr int kFigureLift = 22;  // as the standing figure, so the fall starts where it stood

int ScreenX(const Camera& c, int cell) { return static_cast<int>(static_cast<float>(cell * kCellSize) + c.scrollx); }
int ScreenY(const Camera& c, int cell) { return static_cast<int>(static_cast<float>(cell * kCellSize) + c.scrolly); }
}  // namespace

void StartCrumble(Crumbles& all, int x, int y) {
  Crumbles::Crumble* slot = &all.slots[0];
  for (Crumbles::Crumble& c : all.slots) {
    if (c.age < 0) {
      slot = &c;
      break;
    }
    if (c.age > slot->age) slot = &c;  // all busy: the oldest makes way
  }
  *slot = Crumbles::Crumble{x, y, 0};
}

void ClearCrumbles(Crumbles& all) {
  for (Crumbles::Crumble& c : all.slots) c.age = -1;
}

void DrawCrumbles(Crumbles& all, const Camera& camera) {
  for (Crumbles::Crumble& c : all.slots) {
    if (c.age < 0) continue;
    drawimg(Assets.Crumble, ScreenX(camera, c.x), ScreenY(camera, c.y), c.age / kCrumbleHold,
            kMainSprites);
    if (++c.age >= kCrumbleFrames * kCrumbleHold) c.age = -1;
  }
}

void DrawFall(const World& w, const Camera& c, int frame) {
  if (frame >= kFallLength) return;
  const LevelState& f = w.field;
  const int drawx = static_cast<int>(static_cast<float>(f.px * kCellSize + w.pox) + c.scrollx);
  const int drawy = static_cast<int>(static_cast<float>(f.py * kCellSize + w.poy) + c.scrolly - kFigureLift);
  drawimg(Assets.Wah, drawx, drawy, kFallFirst + frame / kFallHold, kMainSprites);
}
