// The rules of the game, one step at a time: walking over the crumbling tiles, the tile
// count, lives, the exit, the level tally and the end of the game.
#include "game/world.h"

#include "game/daily.h"
#include "game/direction.h"

namespace {

constexpr int kStartPause = 25;   // controls still held from the title screen don't walk at once
constexpr int kRepeatDelay = 15;  // steps between walks while a direction stays held
constexpr int kStepUnits = 8;     // a walk crosses a cell in 8 steps
constexpr int kFigureFrames = 8;  // the walk animation counter wraps after this
constexpr size_t kRunsReserved = 16384;  // about an hour of play before the list grows

bool Held(uint8_t controls, uint8_t control) { return (controls & control) != 0; }

// The tile count the step sees: the field as it stood when the step began.
void CountTiles(World& w) {
  w.LeftOver = w.field.tiles.left_over;
  w.LeftOverOn = w.field.tiles.left_over_on;
}

// The cell the last walk left is lowered one step after the walk ended. The exit drops from
// 8 to 7 the first time and then stays.
void Land(World& w, StepEvents& e) {
  if (w.planded != 1) return;
  e.landed = true;
  w.planded = 0;
  const int cell = w.field.At(w.pwx, w.pwy);
  if (cell == kExitLeft) return;
  SetCell(w.field, w.pwx, w.pwy, cell - 1);
  if (cell - 1 != 0) return;
  e.crumbled = true;
  e.crumble_x = w.pwx;
  e.crumble_y = w.pwy;
}

// The first tile to crumble in a level is free; the game ends when the lives run out. The
// count sees a crumble one step late, and not at all when the tally's last step takes it away
// with its level, so the lost life is reported here rather than with the crumble.
void CountLosses(World& w, StepEvents& e) {
  const int counted = w.Killed;
  w.Killed = (w.field.TotalOn - 1) - (w.LeftOverOn + 1);
  if (w.Killed < 0) w.Killed = 0;
  e.life_lost = w.Killed > counted;
  w.Lives = kLives - (w.TotalKills + w.Killed);
  if (w.Lives < 0) {
    w.Lives = 0;
    w.endofgame = kGameOutOfLives;
  }
}

// A walk that would leave the grid does not start (only possible during the tally, when the
// hole test is off).
void TryDirection(World& w, uint8_t controls, uint8_t control, Direction panim) {
  if (!Held(controls, control)) return;
  const CellStep d = kCellSteps[panim];
  if (InGrid(w.field.px + d.dx, w.field.py + d.dy)) w.panim = panim;
}

// Held directions are read again once the repeat delay has run out or all were let go; a
// later direction overrides an earlier one, also in the middle of a walk.
void ReadDirections(World& w, uint8_t controls) {
  if (w.pause > 0) --w.pause;
  if (!Held(controls, kCtlUp | kCtlDown | kCtlLeft | kCtlRight)) w.pause = 0;
  if (w.pause != 0) return;
  TryDirection(w, controls, kCtlUp, kUp);
  TryDirection(w, controls, kCtlDown, kDown);
  TryDirection(w, controls, kCtlLeft, kLeft);
  TryDirection(w, controls, kCtlRight, kRight);
}

// Moves the figure one eighth of a cell; the offset on the other axis is kept, so a change of
// direction in the middle of a walk leaves the figure off its cell on the first axis.
void Walk(World& w) {
  if (w.panim == kStill) {
    w.pstp = 0;
    return;
  }
  const CellStep d = kCellSteps[w.panim];
  const int sign = d.dx + d.dy;
  int& offset = d.dx != 0 ? w.pox : w.poy;
  if (++w.pstp > kFigureFrames) w.pstp = 0;
  offset += sign * kStepUnits;
  if (offset * sign < kCellSize) return;
  offset = 0;
  w.pwx = w.field.px;
  w.pwy = w.field.py;
  w.field.px += d.dx;
  w.field.py += d.dy;
  w.panim = kStill;
  w.planded = 1;
  w.pause = kRepeatDelay;
}

// A hole ends the game; the exit ends the level once fewer than 20 steps remain and the
// action control is held. Off during the tally.
void CheckCell(World& w, uint8_t controls, StepEvents& e) {
  if (w.endoflevel != 0) return;
  const int v = w.field.At(w.field.px, w.field.py);
  if (v == 0) {
    w.endofgame = kGameQuit;
    w.fell = true;
    e.fell = true;
  }
  if (v != kExitLeft && v != kExitNew) return;
  const bool can_end = w.LeftOver < kEndBelow;
  e.exit = can_end ? ExitHint::kCanEnd : ExitHint::kNeedLess;
  if (can_end && Held(controls, kCtlAction)) w.endoflevel = 1;
}

void MakeLevel(World& w) {
  if (w.daily != 0)
    GetDailyLevel(w.field, w.daily, w.Level, w.rng);
  else
    GetLevel(w.field, w.Level, w.difficulty, w.rng);
}

// The tally runs alongside play; the figures it shows are the live ones. At its end the next
// level is made and the finished one scored with this step's counts.
void RunTally(World& w, StepEvents& e) {
  if (w.endoflevel == 1) {
    w.endoflevel = 2;
    e.exit_taken = true;
  }
  if (w.endoflevel <= 1) return;
  e.tally = ++w.endoflevel;
  if (w.endoflevel != kTallyEnd) return;
  ++w.Level;
  MakeLevel(w);
  e.new_level = true;
  // A walk that ended in this step left a cell of the old level; the new one never saw it.
  w.planded = 0;
  w.endoflevel = 0;
  w.score += LevelScore(w.LeftOver, w.Killed);
  w.TotalKills += w.Killed;
}

void Record(World& w, uint8_t controls) {
  if (!w.recording || w.recording_full) return;
  if (w.replay.steps >= kMaxReplaySteps) {
    w.recording_full = true;
    return;
  }
  w.replay.AddStep(controls);
}

}  // namespace

World NewWorld(int difficulty) {
  World w;
  w.difficulty = difficulty;
  w.pause = kStartPause;
  MakeLevel(w);
  return w;
}

World NewDailyWorld(int date) {
  World w;
  w.difficulty = kDailyMode;
  w.daily = date;
  w.pause = kStartPause;
  MakeLevel(w);
  return w;
}

World NewReplayWorld(const Replay& replay) {
  return replay.daily != 0 ? NewDailyWorld(replay.daily) : NewWorld(replay.difficulty);
}

void StartRecording(World& w, int week, bool slow_system) {
  w.recording = true;
  w.recording_full = false;
  w.replay = Replay{};
  w.replay.runs.reserve(kRunsReserved);
  w.replay.build = ReplayBuildText();
  w.replay.week = week;
  w.replay.difficulty = w.difficulty;
  w.replay.daily = w.daily;
  w.replay.slow_system = slow_system;
}

StepEvents StepWorld(World& w, uint8_t controls) {
  StepEvents e;
  if (WorldEnded(w)) return e;
  Record(w, controls);
  ++w.steps;
  // The exit opens in the step whose count first falls below kEndBelow. A new level's first
  // step still holds the finished level's count, so its exit opens only after it was seen shut.
  const bool was_open = w.LeftOver < kEndBelow;
  CountTiles(w);
  e.exit_opened = !was_open && w.LeftOver < kEndBelow;
  Land(w, e);
  CountLosses(w, e);
  ReadDirections(w, controls);
  Walk(w);
  CheckCell(w, controls, e);
  RunTally(w, e);
  return e;
}

void QuitWorld(World& w) { w.endofgame = kGameQuit; }

void AddWorldScore(World& w, int points) { w.score += points; }

Replay RecordedReplay(const World& w) {
  if (!w.recording || w.recording_full) return Replay{};
  Replay r = w.replay;
  r.quit = w.endofgame == kGameQuit && !w.fell;
  r.score = w.score;
  r.level = w.Level;
  return r;
}
