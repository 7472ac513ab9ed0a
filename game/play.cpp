// The play screen: a world stepped once a frame, with the frame drawn around the step, its
// events sounded and animated, and the frame hook's pacing, pause menu and overlays.
#include "game/play.h"

#include <cstdint>
#include <string>
#include <vector>

#include "functions/assets.h"
#include "functions/comments.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/input_map.h"
#include "functions/pad_menu.h"
#include "functions/pause.h"
#include "functions/sound.h"
#include "game/difficulty.h"
#include "game/play_record.h"
#include "game/songs.h"
#include "music/sequencer.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "state/app.h"
#include "state/debug_log.h"
#include "state/settings.h"

namespace {

constexpr int kCardMillis = 1500;
constexpr int kCardFrameMillis = 16;  // the card's frames come at about the game's pace
// Keys that end the card early, besides a pad's pick and start buttons.
constexpr int kCardKeys[] = {vk::Z, vk::Return, vk::Space};
// A game started with the mouse keeps its pointer in play.
constexpr Pointer kPlayPointer = MouseInput == 1 ? Pointer::kShown : Pointer::kHidden;

PlayScreen player;           // the player's game: the one in progress, or the last one
bool playing = false;        // PlayGame runs
Replay last_replay;

// Marks the player's game as in progress for as long as PlayGame runs (also when a test's or
// the headless back-end's end of the run leaves it by an exception).
class InProgress {
 public:
  InProgress() { playing = true; }
  ~InProgress() { playing = false; }
  InProgress(const InProgress&) = delete;
  InProgress& operator=(const InProgress&) = delete;
};

void Effect(int n) { PlaySFX(n, 1, 1, 0); }

// Player 1's controls for this step, read once per frame.
uint8_t PlayerControls() {
  uint8_t held = 0;
  if (PlayKey(kSlotUp, 1)) held |= kCtlUp;
  if (PlayKey(kSlotDown, 1)) held |= kCtlDown;
  if (PlayKey(kSlotLeft, 1)) held |= kCtlLeft;
  if (PlayKey(kSlotRight, 1)) held |= kCtlRight;
  if (PlayKey(kSlotAction, 1)) held |= kCtlAction;
  return held;
}

void StartScreen(PlayScreen& s) {
  // Key hits counted on the title screen (its tab keys among them) belong to it: the game's
  // own keys, such as 1 for the test comment, count only presses made in the game.
  platform::In().FlushKeys();
  ClearCrumbles(s.crumbles);
  AimCamera(s.camera, s.world.field);
  PlayGameSong(s.world.difficulty);
}

// The field and the figure as the frame's step finds them.
void DrawScene(PlayScreen& s) {
  CLS3d(1);
  ResetDraw();
  EaseCamera(s.camera, s.world.field);
  DrawField(s.world.field, s.camera);
  DrawCrumbles(s.crumbles, s.camera);
  DrawPlayer(s.world, s.camera);
}

// What the step did, sounded and shown. The status line keeps the level's total and the
// score of the level drawn in this frame, also when the step made the next one.
void ShowStep(PlayScreen& s, const StepEvents& e, int Total, int score) {
  if (e.landed) Effect(kSfxClick);
  if (e.crumbled) {
    Effect(kSfxCrumble);
    StartCrumble(s.crumbles, e.crumble_x, e.crumble_y);
  }
  DrawStatusLine(s.world, Total, score);
  if (e.fell) Effect(kSfxFall);
  if (e.exit != ExitHint::kNone) DrawExitHint(e.exit == ExitHint::kCanEnd);
  if (e.exit_taken) Effect(kSfxChime);
  if (e.tally != 0) DrawTally(s.world, e.tally);
  if (e.new_level) {
    ClearCrumbles(s.crumbles);
    AimCamera(s.camera, s.world.field);
  }
}

// One frame of the player's game.
void PlayFrame(PlayScreen& s) {
  DrawScene(s);
  const int total = s.world.field.Total, score = s.world.score;
  ShowStep(s, StepWorld(s.world, PlayerControls()), total, score);
  if (platform::In().KeyHit(vk::Digit1)) AddComment("This is a Test Comment", 1);
  if (fps(kPlayPointer) == kPauseQuit) QuitWorld(s.world);
}

// A replay being watched.
struct Watching {
  ReplayCursor cursor;
  bool fast = false;  // double speed
  bool left = false;  // the watcher pressed Escape
};

void DrawWatchBanner(bool fast) {
  UseFont(kFaceMain, kStep40);
  SetCol(255, 255, 255);
  Text(Display.JScrw / 2, Display.JScrh / 2 - Display.JScrh / 3,
       fast ? "Replay x2  (Space: normal speed, Escape: leave)"
            : "Replay  (Space: double speed, Escape: leave)",
       kAlignCentre, kAlignMiddle);
}

// One step of a watched replay. It is shown through the frame hook (every second step at
// double speed), with the game clock not running, so the hook opens no pause menu: Escape
// leaves.
void WatchFrame(PlayScreen& s, Watching& v) {
  DrawScene(s);
  const int total = s.world.field.Total, score = s.world.score;
  ShowStep(s, StepReplay(s.world, v.cursor), total, score);
  auto& in = platform::In();
  if (in.KeyHit(vk::Space)) v.fast = !v.fast;
  if (v.fast && v.cursor.taken() % 2 == 1) {
    AlternateFrame();
  } else {
    DrawWatchBanner(v.fast);
    fps(kPlayPointer);
    if (in.KeyDown(vk::Escape)) v.left = true;
  }
}

// A press made since the card came up: a key held from play, or pressed before, is none.
bool CardSkipped() {
  auto& in = platform::In();
  ReadPadMenu();
  bool pressed = PadPressed(PadMenu::kPick) || PadPressed(PadMenu::kStart);
  for (int key : kCardKeys) pressed = in.KeyHit(key) > 0 || pressed;
  return pressed;
}

// One frame of the end of a game: the field, the figure still falling or standing, and the
// card once `card` is set. A watched replay's keeps its status line and banner.
void DrawEndFrame(PlayScreen& s, const std::vector<std::string>& lines, const Watching* watching,
                  int frame, bool card) {
  CLS3d(1);
  ResetDraw();
  DrawField(s.world.field, s.camera);
  DrawCrumbles(s.crumbles, s.camera);
  if (s.world.fell) DrawFall(s.world, s.camera, frame);
  else DrawPlayer(s.world, s.camera);
  if (watching != nullptr) {
    DrawStatusLine(s.world, s.world.field.Total, s.world.score);
    DrawWatchBanner(watching->fast);
  }
  if (card) DrawGameOverText(lines);
}

// The end of a game on the screen: a fall into a hole plays out in full, then the card with
// `lines` stays up for a second and a half, or until a key pressed for it. The frames are
// drawn again meanwhile, so the crumbles finish, and the music goes on: a bare wait would
// stop the sequencer, and the notes would ring out into silence.
void HoldCard(PlayScreen& s, const std::vector<std::string>& lines, const Watching* watching) {
  auto& sys = platform::Sys();
  const int fall = s.world.fell ? kFallLength : 0;
  int64_t end = 0;
  for (int frame = 0;; ++frame) {
    const bool card = frame >= fall;
    if (frame == fall) {
      platform::In().FlushKeys();
      end = sys.Millisecs() + kCardMillis;
    }
    const int64_t left = card ? end - sys.Millisecs() : kCardFrameMillis;
    if (left <= 0 || (card && CardSkipped())) return;
    AlternateFrame();
    if (!SkippedFrame()) {
      DrawEndFrame(s, lines, watching, frame, card);
      platform::Gfx().Flip(-1);
    }
    QRVM_Play();
    sys.Delay(static_cast<int>(left < kCardFrameMillis ? left : kCardFrameMillis));
  }
}
}  // namespace

PlayScreen* GameInProgress() {
  return playing ? &player : nullptr;
}

const PlayScreen& LastGame() {
  return player;
}

void AddPlayScore(int points) {
  if (playing) AddWorldScore(player.world, points);
}

void PlayGame() {
  const InProgress in_progress;
  PlayScreen& s = player;
  s = PlayScreen{NewWorld(GameMode()), {}, {}};
  StartRecording(s.world, GameWeek(), Settings.Options[kOptSlowSystem] == 1);
  StartScreen(s);
  do {
    PlayFrame(s);
  } while (!WorldEnded(s.world));
  last_replay = RecordedReplay(s.world);
  const GameResult result = ResultOf(s.world);
  HoldCard(s, {ScoreText(result.score), RankText(result)}, nullptr);
  LeaveGame();
  RecordGame(s.world);
}

const Replay& LastGameReplay() {
  return last_replay;
}

ReplayOutcome WatchReplay(const Replay& replay) {
  PlayScreen s{NewWorld(replay.difficulty), {}, {}};
  Watching v{ReplayCursor(replay)};
  StartScreen(s);
  do {
    WatchFrame(s, v);
  } while (!WorldEnded(s.world) && !v.left && v.cursor.taken() < replay.steps);
  ReplayOutcome out = OutcomeOf(s.world, v.cursor);
  out.left = v.left;
  Debug("Replay watched: score " + std::to_string(out.score) + " level " +
        std::to_string(out.level) + " steps " + std::to_string(out.steps) +
        (out.left ? ", left" : ""));
  if (out.ended && !out.left) {
    const GameResult result = ResultOf(s.world);
    HoldCard(s, {ScoreText(result.score), RankText(result)}, &v);
  }
  return out;
}
