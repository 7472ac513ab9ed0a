// The replay check: a fresh headless back-end, default settings, no assets, one game played.
#include "game/replay_check.h"

#include "game/reset.h"
#include "platform/headless/headless.h"
#include "state/app.h"
#include "state/settings.h"

namespace {
constexpr double kStepsPerSecond = 60.0;
}  // namespace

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

ReplayCheck CheckReplay(std::string_view bytes) {
  ReplayCheck check;
  ReadReplay read = DecodeReplay(bytes);
  if (!read.ok()) {
    check.error = read.error;
    return check;
  }
  check.replay = std::move(read.replay);
  platform::headless::Install();
  ResetGameState();
  SetDefaultSettings();
  App.DebugMode = 0;
  // Refused before any step is played; outcome keeps its defaults, with ended false, though replay
  // is already filled in.
  if (check.replay.week != GameWeek()) {
    check.error = "the replay is of game #" + std::to_string(check.replay.week) + ", not of #" +
                  std::to_string(GameWeek());
    return check;
  }
  // PlayReplay puts Play and Field back afterwards, so the result must be taken from what it
  // returns.
  check.outcome = PlayReplay(check.replay, false);
  return check;
}
