// Scripted games for the server's tests, played by the replay check.
#include "server/testkit/true_replays.h"

#include "game/daily.h"
#include "game/replay_check.h"
#include "game/solve.h"
#include "state/app.h"

namespace scored::testkit {

namespace {

constexpr int kStepGap = 10;   // steps between moves: 8 to walk, 1 to land, 1 spare
constexpr int kTally = 300;    // the level tally and the next level's start, with room
constexpr int kRunOut = 3000;  // steps left idle at the end; the game is over long before

// Appends `idle` steps with nothing held, then each move (U, D, L, R, or Z for the action)
// held for one step, kStepGap steps apart.
void Moves(Replay& r, int idle, const std::string& moves) {
  for (int i = 0; i < idle; ++i) r.AddStep(0);
  for (char m : moves) {
    const uint8_t control = m == 'U' ? kCtlUp : m == 'D' ? kCtlDown : m == 'L' ? kCtlLeft
                            : m == 'R' ? kCtlRight : kCtlAction;
    r.AddStep(control);
    for (int i = 1; i < kStepGap; ++i) r.AddStep(0);
  }
}

}  // namespace

TrueGame Replayed(Replay replay) {
  for (int i = 0; i < kRunOut; ++i) replay.AddStep(0);
  const ReplayCheck played = CheckReplay(EncodeReplay(replay), replay.week);
  // The recording stops with the game: the controls up to its last step.
  Replay recorded = replay;
  recorded.runs.clear();
  recorded.steps = 0;
  ReplayCursor cursor(replay);
  while (recorded.steps < played.outcome.steps) recorded.AddStep(cursor.Next());
  recorded.score = played.outcome.score;
  recorded.level = played.outcome.level;
  TrueGame game{played.error, recorded, EncodeReplay(recorded), {}};
  if (game.error.empty() && !played.outcome.ended) game.error = "the scripted game did not end";
  game.record.Score = played.outcome.score;
  // A daily run's record names its mode and its day, as the game writes it.
  game.record.GameMode = recorded.daily != 0 ? kDailyTableMode : recorded.difficulty;
  game.record.Level = recorded.daily;
  game.record.Quit = played.outcome.quit ? 1 : 0;
  game.record.Timestamp = 64612319400;
  return game;
}

TrueGame EasyGameOfTwoLevels() {
  Replay r;
  r.build = ReplayBuildText();
  r.week = GameWeek();
  r.difficulty = 0;
  Moves(r, 5, "ULURUUZ");
  Moves(r, kTally, "RR");
  return Replayed(r);
}

TrueGame DailyGame(int day, bool walk, int idle) {
  constexpr int kActionSteps = 3;
  Replay r;
  r.build = ReplayBuildText();
  r.week = GameWeek();
  r.daily = day;
  r.difficulty = kDailyMode;
  r.quit = true;
  Moves(r, idle, "");
  if (walk) {
    const World start = NewDailyWorld(day);
    for (uint8_t controls : RouteControls(SolveField(start.field).moves, kActionSteps)) {
      r.AddStep(controls);
    }
    Moves(r, kTally, "");
  }
  return Replayed(r);
}

TrueGame HardGameLostAtOnce(int idle) {
  Replay r;
  r.build = ReplayBuildText();
  r.week = GameWeek();
  r.difficulty = 2;
  Moves(r, idle, "L");
  return Replayed(r);
}

}  // namespace scored::testkit
