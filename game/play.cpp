// The play loop: walking over the crumbling tiles, the exit rule, the level tally and the end
// of the game. One pass of PlayFrame is one frame at the fixed 60 per second.
#include "game/play.h"

#include <cstdint>

#include "functions/badges.h"
#include "functions/comments.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/input_map.h"
#include "functions/pause.h"
#include "functions/sound.h"
#include "game/direction.h"
#include "game/level.h"
#include "game/play_draw.h"
#include "game/play_effects.h"
#include "game/play_record.h"
#include "game/songs.h"
#include "music/sequencer.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "state/app.h"
#include "state/settings.h"

PlayState Play;

namespace {

constexpr int kStartPause = 25;   // keys still held from the title screen don't walk at once
constexpr int kRepeatDelay = 15;  // frames between steps while a direction stays held
constexpr int kStepUnits = 8;     // a step crosses a cell in 8 frames
constexpr int kLives = 10;
constexpr int kEndBelow = 20;     // the exit works once fewer steps than this remain
constexpr int kTallyEnd = 260;
constexpr int kCardMillis = 1500;
constexpr int kCardFrameMillis = 16;  // the card's frames come at about the game's pace

void Effect(int n) { PlaySFX(n, 1, 1, 0); }

void StartGame() {
  Play = PlayState{};
  Play.pause = kStartPause;
  // Key hits counted on the title screen (its tab keys among them) belong to it: the game's
  // own keys, such as 1 for the test comment, count only presses made in the game.
  platform::In().FlushKeys();
  GetLevel(Play.Level);
  ClearCrumbles();
  ClearBadges();
  PlayGameSong();
  for (int k = 1; k <= 30; ++k) Play.MyBest[k] = 0;
}

// The camera covers an eighth of the way to its target per frame and follows the player's
// cell one frame late.
void EaseCamera() {
  LevelState& f = Field;
  f.scrollx -= (f.scrollx - f.aimx) / 8;
  f.scrolly -= (f.scrolly - f.aimy) / 8;
  f.aimx = static_cast<float>(Display.JScrw / 2 - f.px * kCellSize);
  f.aimy = static_cast<float>(Display.JScrh / 2 - f.py * kCellSize);
}

// The cell the last step left is lowered one frame after the step ended. The exit drops from
// 8 to 7 the first time and then stays.
void Land() {
  if (Play.planded != 1) return;
  Effect(kSfxClick);
  Play.planded = 0;
  int& cell = Field.At(Play.pwx, Play.pwy);
  if (cell == kExitLeft) return;
  --cell;
  if (cell != 0) return;
  Effect(kSfxCrumble);
  StartCrumble(Play.pwx, Play.pwy);
}

// The first tile to crumble in a level is free; the loop ends when the lives run out.
void CountLosses() {
  Play.Killed = (Field.TotalOn - 1) - (Play.LeftOverOn + 1);
  if (Play.Killed < 0) Play.Killed = 0;
  Play.Lives = kLives - (Play.TotalKills + Play.Killed);
  if (Play.Lives < 0) {
    Play.Lives = 0;
    Play.endofgame = 1;
  }
}

// A walk that would leave the grid does not start (only possible during the tally, when the
// hole test is off).
void TryDirection(int slot, Direction panim) {
  if (!PlayKey(slot, 1)) return;
  const CellStep d = kCellSteps[panim];
  if (InGrid(Field.px + d.dx, Field.py + d.dy)) Play.panim = panim;
}

// Held keys are read again once the repeat delay has run out or all directions were let go;
// a later direction overrides an earlier one, also in the middle of a step.
void ReadDirections() {
  if (Play.pause > 0) --Play.pause;
  if (!PlayKey(kSlotUp, 1) && !PlayKey(kSlotDown, 1) && !PlayKey(kSlotLeft, 1) &&
      !PlayKey(kSlotRight, 1))
    Play.pause = 0;
  if (Play.pause != 0) return;
  TryDirection(kSlotUp, kUp);
  TryDirection(kSlotDown, kDown);
  TryDirection(kSlotLeft, kLeft);
  TryDirection(kSlotRight, kRight);
}

// Moves the figure one eighth of a cell; the offset on the other axis is kept, so a change of
// direction in the middle of a step leaves the figure off its cell on the first axis.
void Walk() {
  if (Play.panim == kStill) {
    Play.pstp = 0;
    return;
  }
  const CellStep d = kCellSteps[Play.panim];
  const int sign = d.dx + d.dy;
  int& offset = d.dx != 0 ? Play.pox : Play.poy;
  ++Play.pstp;
  offset += sign * kStepUnits;
  if (offset * sign < kCellSize) return;
  offset = 0;
  Play.pwx = Field.px;
  Play.pwy = Field.py;
  Field.px += d.dx;
  Field.py += d.dy;
  Play.panim = kStill;
  Play.planded = 1;
  Play.pause = kRepeatDelay;
}

// A hole ends the game; the exit ends the level once fewer than 20 steps remain and the
// action key is held. Off during the tally.
void CheckCell() {
  if (Play.endoflevel != 0) return;
  const int v = Field.At(Field.px, Field.py);
  if (v == 0) {
    Play.endofgame = kPauseQuit;
    Play.fell = true;
    Effect(kSfxFall);
  }
  if (v != kExitLeft && v != kExitNew) return;
  const bool can_end = Play.LeftOver < kEndBelow;
  DrawExitHint(can_end);
  if (can_end && PlayKey(kSlotAction, 1)) Play.endoflevel = 1;
}

// The tally runs alongside play; the figures it shows are the live ones. At its end the next
// level is made and scored with this frame's counts of the finished one.
void RunTally() {
  if (Play.endoflevel == 1) {
    Play.endoflevel = 2;
    Effect(kSfxChime);
  }
  if (Play.endoflevel <= 1) return;
  ++Play.endoflevel;
  DrawTally();
  if (Play.endoflevel != kTallyEnd) return;
  ++Play.Level;
  GetLevel(Play.Level);
  ClearCrumbles();
  // A step that ended in this frame left a cell of the old level; the new one never saw it.
  Play.planded = 0;
  Play.endoflevel = 0;
  Play.score += LevelScore(Play.LeftOver, Play.Killed);
  Play.TotalKills += Play.Killed;
}

void PlayFrame() {
  CLS3d(1);
  ResetDraw();
  EaseCamera();
  DrawField();
  DrawCrumbles();
  DrawPlayer();
  Land();
  CountLosses();
  DrawStatusLine();
  ReadDirections();
  Walk();
  CheckCell();
  RunTally();
  if (platform::In().KeyHit(vk::Digit1)) AddComment("This is a Test Comment", 1);
  if (fps(App.UseFPS, 0, MouseInput) == kPauseQuit) Play.endofgame = kPauseQuit;
  if (Play.endofgame != 0) DrawGameOver();
}

// The card stays up for a second and a half. Its frames are drawn again meanwhile, so the
// figure can drop into its hole and the crumbles finish, and the music goes on: a bare wait
// would stop the sequencer, and the notes would ring out into silence.
void HoldCard() {
  auto& sys = platform::Sys();
  const int64_t end = sys.Millisecs() + kCardMillis;
  for (int frame = 0;; ++frame) {
    const int64_t left = end - sys.Millisecs();
    if (left <= 0) return;
    AlternateFrame();
    if (!SkippedFrame()) {
      CLS3d(1);
      ResetDraw();
      DrawField();
      DrawCrumbles();
      if (Play.fell) DrawFall(frame);
      else DrawPlayer();
      DrawGameOverText();
      platform::Gfx().Flip(-1);
    }
    QRVM_Play();
    sys.Delay(static_cast<int>(left < kCardFrameMillis ? left : kCardFrameMillis));
  }
}

void EndGame() {
  HoldCard();
  LeaveGame();
  RecordGame(Play.score, Play.endofgame == kPauseQuit);
}
}  // namespace

void AddPlayScore(int points) {
  Play.score += points;
}

void PlayGame() {
  StartGame();
  do {
    PlayFrame();
  } while (Play.endofgame == 0);
  EndGame();
}
