// Replays played in worlds of their own.
#include "game/replay_check.h"

namespace {
constexpr int64_t kStepsBetweenStops = 4096;  // well under a millisecond of play
}  // namespace

StepEvents StepReplay(World& w, ReplayCursor& cursor) {
  const StepEvents e = StepWorld(w, cursor.Next());
  if (cursor.replay().quit && cursor.taken() == cursor.replay().steps) QuitWorld(w);
  return e;
}

ReplayOutcome OutcomeOf(const World& w, const ReplayCursor& cursor) {
  ReplayOutcome out;
  out.score = w.score;
  out.level = w.Level;
  out.steps = cursor.taken();
  out.ended = WorldEnded(w);
  out.quit = w.endofgame == kGameQuit;
  return out;
}

// Steps are compared too, so a game that reaches the same score and level but ends before the
// recorded inputs run out does not match.
bool ReplayCheck::Matches() const {
  return ok() && outcome.ended && outcome.score == replay.score && outcome.level == replay.level &&
         outcome.steps == replay.steps;
}

// Dividing as double keeps part seconds: 90 steps give 1.5.
double ReplaySeconds(int64_t steps) {
  return static_cast<double>(steps) / kStepsPerSecond;
}

ReplayCheck CheckReplay(std::string_view bytes, int week, const StopCheck& stop) {
  ReplayCheck check;
  ReadReplay read = DecodeReplay(bytes);
  if (!read.ok()) {
    check.error = read.error;
    return check;
  }
  check.replay = std::move(read.replay);
  if (check.replay.week != week) {
    check.error = "the replay is of game #" + std::to_string(check.replay.week) + ", not of #" +
                  std::to_string(week);
    return check;
  }
  World world = NewReplayWorld(check.replay);
  ReplayCursor cursor(check.replay);
  while (!WorldEnded(world) && cursor.taken() < check.replay.steps) {
    if (stop && cursor.taken() % kStepsBetweenStops == 0 && stop()) {
      check.outcome = OutcomeOf(world, cursor);
      check.outcome.stopped = true;
      return check;
    }
    StepReplay(world, cursor);
  }
  check.outcome = OutcomeOf(world, cursor);
  return check;
}
