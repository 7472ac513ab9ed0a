// The play screen: a world stepped once a frame, with the frame drawn around the step, its
// events sounded and animated, and the frame hook's pacing, pause menu and overlays.
#include "game/play.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "functions/assets.h"
#include "functions/comments.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/input_map.h"
#include "functions/options_panel.h"
#include "functions/pad_menu.h"
#include "functions/pause.h"
#include "functions/replay_files.h"
#include "functions/scores.h"
#include "functions/sound.h"
#include "game/daily_date.h"
#include "game/daily_run.h"
#include "game/difficulty.h"
#include "game/leader_ghost.h"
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
// The exit opening: the chime a fifth and an octave up, the higher one softer.
constexpr float kOpenPitch = 1.5f, kOpenHighPitch = 2.0f, kOpenHighVolume = 0.6f;
constexpr int kKeyCodes = 256;  // key codes are below this
constexpr int kLossFlashFrames = 30;  // the red edge of a lost life fades over half a second
// The lost life's sound is a layer under the crumble's, which it follows by a frame: the two
// at full volume would sum past the mixer's ceiling.
constexpr float kLossVolume = 0.6f;
// Keys that end the card early, besides a pad's pick and start buttons.
constexpr int kCardKeys[] = {vk::Z, vk::Return, vk::Space};
// A game started with the mouse keeps its pointer in play.
constexpr Pointer kPlayPointer = MouseInput == 1 ? Pointer::kShown : Pointer::kHidden;

PlayScreen player;           // the player's game: the one in progress, or the last one
bool playing = false;        // PlayGame runs
bool overviews = true;       // the player's games open each level with the whole field
Replay last_replay;
Ghost ghost;             // racing the player's game
bool ghost_chosen = false;  // RaceGhost gave the next game's ghost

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

// Controls still held from the options panel over the game: they count again once let go.
uint8_t held_over = 0;

// Player 1's controls for this step, read once per frame.
uint8_t PlayerControls() {
  uint8_t held = 0;
  if (PlayKey(kSlotUp, 1)) held |= kCtlUp;
  if (PlayKey(kSlotDown, 1)) held |= kCtlDown;
  if (PlayKey(kSlotLeft, 1)) held |= kCtlLeft;
  if (PlayKey(kSlotRight, 1)) held |= kCtlRight;
  if (PlayKey(kSlotAction, 1)) held |= kCtlAction;
  held_over &= held;
  return static_cast<uint8_t>(held & ~held_over);
}

void StartScreen(PlayScreen& s) {
  // Key hits counted on the title screen (its tab keys among them) belong to it: the game's
  // own keys, such as 1 for the test comment, count only presses made in the game.
  platform::In().FlushKeys();
  ClearCrumbles(s.crumbles);
  AimCamera(s.camera, s.world.field);
  StartGuide(s.guide, s.world.field);
  PlayGameSong(s.world.difficulty);
}

// The field and the figure as the frame's step finds them, with the exit's glow, the arrow
// toward it and the level's banner.
void DrawScene(PlayScreen& s) {
  CLS3d(1);
  ResetDraw();
  EaseCamera(s.camera, s.world.field);
  DrawField(s.world.field, s.camera);
  DrawExitGlow(s.guide, s.camera);
  DrawCrumbles(s.crumbles, s.camera);
  if (s.ghost != nullptr && Settings.Options[kOptGhost] != kGhostOff &&
      GhostOn(*s.ghost, s.world.Level))
    DrawGhost(s.ghost->world, s.ghost->name, s.camera);
  DrawPlayer(s.world, s.camera);
  DrawExitArrow(s.guide, s.camera);
  DrawLevelBanner(s.world.Level, s.guide.level_frames);
  TickGuide(s.guide);
}

// What the step did, sounded and shown. The status line keeps the score of the level drawn
// in this frame, also when the step made the next one.
void ShowStep(PlayScreen& s, const StepEvents& e, int score) {
  if (e.landed) Effect(kSfxClick);
  if (e.crumbled) {
    Effect(kSfxCrumble);
    StartCrumble(s.crumbles, e.crumble_x, e.crumble_y);
  }
  if (e.exit_opened) {
    OpenExit(s.guide);
    PlaySFX(kSfxChime, kOpenPitch, 1, 0);
    PlaySFX(kSfxChime, kOpenHighPitch, kOpenHighVolume, 0);
  }
  if (e.life_lost) {
    PlaySFX(kSfxLifeLost, 1, kLossVolume, 0);
    s.loss_flash = kLossFlashFrames;
  }
  DrawStatusLine(s.world, score);
  if (e.fell) Effect(kSfxFall);
  if (e.exit != ExitHint::kNone) DrawExitHint(e.exit == ExitHint::kCanEnd);
  if (e.exit_taken) Effect(kSfxChime);
  if (e.tally != 0) DrawTally(s.world, e.tally);
  if (e.new_level) {
    ClearCrumbles(s.crumbles);
    AimCamera(s.camera, s.world.field);
    StartGuide(s.guide, s.world.field);
    // Keys hit in play (the world reads held keys, not hits) must not end the overview.
    if (InOverview(s.guide)) platform::In().FlushKeys();
  }
  if (s.loss_flash > 0) DrawLossFlash(static_cast<float>(s.loss_flash--) / kLossFlashFrames);
}

// A fresh press of the action control, Return or Space skips the tally: keys still held from
// taking the exit must be let go first.
bool SkipsTally(PlayScreen& s, const StepEvents& e, uint8_t controls) {
  if (e.tally == 0 || e.new_level) {
    s.tally_skip_ready = false;
    return false;
  }
  auto& in = platform::In();
  const bool held = (controls & kCtlAction) != 0 || in.KeyDown(vk::Return) || in.KeyDown(vk::Space);
  if (!held) s.tally_skip_ready = true;
  return held && s.tally_skip_ready;
}

// The rest of the tally in this frame, step by step and recorded as any other step, so its
// replay goes the same way. Only the action control is kept: held directions would walk the
// figure, unseen, over the finished level's tiles.
StepEvents FinishTally(World& w, uint8_t controls) {
  StepEvents e;
  bool life_lost = false;
  do {
    e = StepWorld(w, controls & kCtlAction);
    life_lost = life_lost || e.life_lost;
  } while (!e.new_level && !WorldEnded(w));
  e.life_lost = life_lost;
  return e;
}

// The whole field while a level starts; the world does not step meanwhile.
void DrawOverview(PlayScreen& s) {
  CLS3d(1);
  ResetDraw();
  OverviewCamera(s.guide, s.world.field, s.camera);
  DrawField(s.world.field, s.camera);
  DrawExitGlow(s.guide, s.camera);
  DrawPlayer(s.world, s.camera);
  DrawLevelBanner(s.world.Level, s.guide.level_frames);
  DrawOverviewHint();
  TickGuide(s.guide);
}

// Any key pressed, or a control the player takes up, ends the overview; a control still
// held from before it does not.
void SkipOverview(PlayScreen& s) {
  const uint8_t held = PlayerControls();
  bool hit = (held & ~s.controls) != 0;
  s.controls = held;
  auto& in = platform::In();
  for (int code = 1; code < kKeyCodes; ++code) hit = in.KeyHit(code) > 0 || hit;
  if (hit && InOverview(s.guide)) EndOverview(s.guide, s.world.field, s.camera);
}

// A frame's scene and step. While any of the options panel is out the game stands still:
// the world is not stepped and no control is read, as the keys are the panel's; the ones
// held when it goes count once let go.
StepEvents StepScene(PlayScreen& s) {
  DrawScene(s);
  const int score = s.world.score;
  if (PanelOut()) {
    DrawStatusLine(s.world, score);
    held_over = kCtlAll;
    return {};
  }
  s.controls = PlayerControls();
  const int level = s.world.Level;
  StepEvents e = StepWorld(s.world, s.controls);
  if (SkipsTally(s, e, s.controls)) e = FinishTally(s.world, s.controls);
  // After the player's steps, reading nothing of them but their levels.
  if (s.ghost != nullptr) StepGhost(*s.ghost, level, s.world.Level);
  ShowStep(s, e, score);
  return e;
}

// One frame of the player's game: a step, or the level's overview.
void PlayFrame(PlayScreen& s) {
  const bool overview = InOverview(s.guide);
  const bool panel = PanelOut();
  if (overview) {
    DrawOverview(s);
  } else {
    StepScene(s);
  }
  if (platform::In().KeyHit(vk::Digit1) > 0 && !panel) AddComment("This is a Test Comment", 1);
  if (fps(kPlayPointer) == kPauseQuit) QuitWorld(s.world);
  if (overview && !panel) SkipOverview(s);
}

// A replay being watched.
struct Watching {
  ReplayCursor cursor;
  bool fast = false;  // double speed
  bool left = false;  // the watcher pressed Escape
};

void DrawWatchBanner(bool fast) {
  SetCol(255, 255, 255);
  DrawBanner(fast ? "Replay x2  (Space: normal speed, Escape: leave)"
                  : "Replay  (Space: double speed, Escape: leave)");
}

// One step of a watched replay. It is shown through the frame hook (every second step at
// double speed), with the game clock not running, so the hook opens no pause menu: Escape
// leaves.
void WatchFrame(PlayScreen& s, Watching& v) {
  DrawScene(s);
  const int score = s.world.score;
  ShowStep(s, StepReplay(s.world, v.cursor), score);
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
    DrawStatusLine(s.world, s.world.score);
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

// The best local record of the run `w` plays (its difficulty, or its day for a daily run)
// that has a replay, as a ghost; none without.
Ghost BestRecordGhost(const World& w) {
  const int mode = w.daily != 0 ? kDailyTableMode : w.difficulty;
  const int level = w.daily != 0 ? w.daily : GameLevel;
  ScoreRef best;
  std::optional<std::string> bytes;
  for (const ScoreRef& r : Scoreboard.Highscores) {
    // The list is newest first: of equal scores, the first to reach it wins.
    if (r->GameMode != mode || r->Level != level || (best && r->Score < best->Score)) continue;
    if (auto read = ReplayOf(*r)) {
      best = r;
      bytes = std::move(read);
    }
  }
  if (!best) return Ghost{};
  return GhostFromBytes(*bytes, best->Name, w.difficulty, GameWeek(), w.daily);
}

// The ghost the options chose for the run `w` plays: the day's leader for a daily run when
// chosen and to be had, else the own best.
Ghost ChosenGhost(const World& w) {
  if (w.daily != 0 && Settings.Options[kOptGhost] == kGhostLeader) {
    Ghost leader = DailyLeaderGhost(w.daily);
    if (leader.replay) return leader;
    Ghost own = BestRecordGhost(w);
    Debug(own.replay ? "Racing the own best instead of the day's leader"
                     : "No ghost races: the day's leader can't be had and there is no own best");
    return own;
  }
  return BestRecordGhost(w);
}
}  // namespace

PlayScreen* GameInProgress() {
  return playing ? &player : nullptr;
}

void SetLevelOverviews(bool on) { overviews = on; }

const PlayScreen& LastGame() {
  return player;
}

void AddPlayScore(int points) {
  if (playing) AddWorldScore(player.world, points);
}

void PlayGame() {
  const InProgress in_progress;
  PlayScreen& s = player;
  // The day is read once: a run that goes on past midnight stays the day it began.
  World w = DailyChosen() ? NewDailyWorld(DailyToday()) : NewWorld(GameMode());
  s = PlayScreen{w, {}, {}, {}, 0};
  s.guide.overviews = overviews;
  if (!ghost_chosen) ghost = ChosenGhost(s.world);
  ghost_chosen = false;
  s.ghost = &ghost;
  if (ghost.replay)
    Debug("Ghost racing: " + ghost.name + ", score " + std::to_string(ghost.replay->score));
  StartRecording(s.world, GameWeek(), Settings.Options[kOptSlowSystem] == 1);
  StartScreen(s);
  held_over = 0;
  s.controls = PlayerControls();
  do {
    PlayFrame(s);
  } while (!WorldEnded(s.world));
  ClearComments();
  const World& over = s.world;
  Debug("Game over: score " + std::to_string(over.score) + " level " + std::to_string(over.Level) +
        (over.daily != 0 ? ", daily run of " + DailyDateText(over.daily) : ""));
  last_replay = RecordedReplay(s.world);
  const GameResult result = ResultOf(s.world);
  HoldCard(s, {ScoreText(result.score), RankText(result)}, nullptr);
  LeaveGame();
  RecordGame(s.world);
}

const Replay& LastGameReplay() {
  return last_replay;
}

void RaceGhost(Ghost chosen) {
  ghost = std::move(chosen);
  ghost_chosen = true;
}

const Ghost& LastGhost() { return ghost; }

void ForgetGhost() {
  ghost = Ghost{};
  ghost_chosen = false;
}

ReplayOutcome WatchReplay(const Replay& replay) {
  // A watched game goes straight on: its watcher has seen the fields, and its steps keep the
  // pace they were played at.
  PlayScreen s{NewReplayWorld(replay), {}, {}, {}, 0};
  s.guide.overviews = false;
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

void StartShownWorld(PlayScreen& s) { StartScreen(s); }

StepEvents StepShownWorld(PlayScreen& s) { return StepScene(s); }
