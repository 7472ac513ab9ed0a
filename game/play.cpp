// The play loop: walking over the crumbling tiles, the exit rule, the level tally and the end
// of the game. One pass of PlayFrame is one frame at the fixed 60 per second.
#include "game/play.h"

#include <cstdint>

#include "functions/assets.h"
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
#include "game/replay.h"
#include "game/songs.h"
#include "music/sequencer.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "state/app.h"
#include "state/debug_log.h"
#include "state/random.h"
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

constexpr size_t kRunsReserved = 16384;  // about an hour of play before the list grows

// Where the controls of a game come from: the player (recorded) or a replay.
struct Feed {
  ReplayCursor* cursor = nullptr;  // null while the player plays
  const Replay* replay = nullptr;
  bool watch = false;  // a replay drawn and paced for the eyes
  bool fast = false;   // watched at double speed
  bool left = false;   // the watcher pressed Escape
};
Feed feed;
Replay recording;
bool recording_full = false;  // the game outgrew a replay: it is not kept
uint8_t held = 0;             // this step's controls, read once per step

void Effect(int n) { PlaySFX(n, 1, 1, 0); }

// The controls for this step, from the player (and recorded) or from the replay. They are
// read once, where the loop first looks at them; nothing polls input before the frame ends.
void ReadControls() {
  if (feed.cursor != nullptr) {
    held = feed.cursor->Next();
    return;
  }
  held = 0;
  if (PlayKey(kSlotUp, 1)) held |= kCtlUp;
  if (PlayKey(kSlotDown, 1)) held |= kCtlDown;
  if (PlayKey(kSlotLeft, 1)) held |= kCtlLeft;
  if (PlayKey(kSlotRight, 1)) held |= kCtlRight;
  if (PlayKey(kSlotAction, 1)) held |= kCtlAction;
  if (recording.steps >= kMaxReplaySteps) {
    recording_full = true;
    return;
  }
  recording.AddStep(held);
}

bool Held(uint8_t control) {
  return (held & control) != 0;
}

void StartRecording() {
  recording = Replay{};
  recording.runs.reserve(kRunsReserved);
  recording_full = false;
  recording.build = ReplayBuildText();
  recording.week = GameWeek();
  recording.difficulty = GameMode();
  recording.slow_system = Settings.Options[kOptSlowSystem] == 1;
}

void FinishRecording() {
  recording.quit = Play.endofgame == kPauseQuit && !Play.fell;
  recording.score = Play.score;
  recording.level = Play.Level;
  if (recording_full) recording = Replay{};
}

void StartGame() {
  Play = PlayState{};
  Play.pause = kStartPause;
  // Key hits counted on the title screen (its tab keys among them) belong to it: the game's
  // own keys, such as 1 for the test comment, count only presses made in the game.
  platform::In().FlushKeys();
  GetLevel(Play.Level);
  ClearCrumbles();
  ClearBadges();
  // A replay checked for its score makes no sound: it may run where there is no music.
  if (feed.cursor == nullptr || feed.watch) PlayGameSong();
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
void TryDirection(uint8_t control, Direction panim) {
  if (!Held(control)) return;
  const CellStep d = kCellSteps[panim];
  if (InGrid(Field.px + d.dx, Field.py + d.dy)) Play.panim = panim;
}

// Held keys are read again once the repeat delay has run out or all directions were let go;
// a later direction overrides an earlier one, also in the middle of a step.
void ReadDirections() {
  if (Play.pause > 0) --Play.pause;
  if (!Held(kCtlUp | kCtlDown | kCtlLeft | kCtlRight)) Play.pause = 0;
  if (Play.pause != 0) return;
  TryDirection(kCtlUp, kUp);
  TryDirection(kCtlDown, kDown);
  TryDirection(kCtlLeft, kLeft);
  TryDirection(kCtlRight, kRight);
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
  if (can_end && Held(kCtlAction)) Play.endoflevel = 1;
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

void DrawWatchBanner() {
  UseFont(kFaceMain, kStep40);
  SetCol(255, 255, 255);
  Text(Display.JScrw / 2, Display.JScrh / 2 - Display.JScrh / 3,
       feed.fast ? "Replay x2  (Space: normal speed, Escape: leave)"
                 : "Replay  (Space: double speed, Escape: leave)",
       1, 1);
}

// The end of a replayed step. The pause menu's Quit was recorded with the last step. A
// checked replay shows nothing and waits for nothing; a watched one is shown through the
// frame hook (every second step at double speed), with the game clock not running, so the
// hook opens no pause menu: Escape leaves.
void EndReplayedFrame() {
  if (feed.replay->quit && feed.cursor->taken() == feed.replay->steps) Play.endofgame = kPauseQuit;
  if (!feed.watch) {
    AlternateFrame();
    platform::Gfx().Flip(-1);
    return;
  }
  auto& in = platform::In();
  if (in.KeyHit(vk::Space)) feed.fast = !feed.fast;
  if (feed.fast && feed.cursor->taken() % 2 == 1) {
    AlternateFrame();
    return;
  }
  DrawWatchBanner();
  fps(App.UseFPS, 0, MouseInput);
  if (in.KeyDown(vk::Escape)) feed.left = true;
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
  ReadControls();
  ReadDirections();
  Walk();
  CheckCell();
  RunTally();
  if (feed.cursor == nullptr) {
    if (platform::In().KeyHit(vk::Digit1)) AddComment("This is a Test Comment", 1);
    if (fps(App.UseFPS, 0, MouseInput) == kPauseQuit) Play.endofgame = kPauseQuit;
  } else {
    EndReplayedFrame();
  }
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
      // A watched replay ends on its score.
      if (feed.watch) {
        DrawStatusLine();
        DrawWatchBanner();
      }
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

// What a replay changes and the player's game gets back when it ends (also by an exception,
// as a test's or the headless back-end's end of the run).
struct Kept {
  PlayState play = Play;
  LevelState field = Field;
  int mode = GameMode();
  RandomState rng = Rng;
  BadgeState badges = Badges;
  int slow = Settings.Options[kOptSlowSystem];

  Kept() = default;
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;
  ~Kept() {
    feed = Feed{};
    Play = play;
    Field = field;
    SetGameMode(mode);
    Rng = rng;
    Badges = badges;
    Settings.Options[kOptSlowSystem] = slow;
    ClearCrumbles();
  }
};
}  // namespace

void AddPlayScore(int points) {
  Play.score += points;
}

void PlayGame() {
  StartRecording();
  StartGame();
  do {
    PlayFrame();
  } while (Play.endofgame == 0);
  FinishRecording();
  EndGame();
}

const Replay& LastGameReplay() {
  return recording;
}

ReplayOutcome PlayReplay(const Replay& replay, bool watch) {
  const Kept kept;
  ReplayCursor cursor(replay);
  feed = Feed{&cursor, &replay, watch};
  SetGameMode(replay.difficulty);
  Settings.Options[kOptSlowSystem] = replay.slow_system ? 1 : 0;
  StartGame();
  do {
    PlayFrame();
  } while (Play.endofgame == 0 && !feed.left && cursor.taken() < replay.steps);
  ReplayOutcome out;
  out.score = Play.score;
  out.level = Play.Level;
  out.steps = cursor.taken();
  out.ended = Play.endofgame != 0;
  out.left = feed.left;
  out.quit = Play.endofgame == kPauseQuit;
  if (watch) {
    Debug("Replay watched: score " + std::to_string(out.score) + " level " +
          std::to_string(out.level) + " steps " + std::to_string(out.steps) +
          (out.left ? ", left" : ""));
  }
  if (watch && out.ended && !out.left) HoldCard();
  return out;
}
