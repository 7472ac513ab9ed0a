// The ghost's world, stepped by its replay alongside the player's game.
#include "game/ghost.h"

#include "state/debug_log.h"

namespace {
bool CanStep(const Ghost& g) {
  return g.replay && !WorldEnded(g.world) && g.cursor->taken() < g.replay->steps;
}
}  // namespace

std::string GhostRefusal(const Replay& replay, int difficulty, int week, int daily) {
  if (replay.rules != kReplayRules) return "the replay was made by other play rules";
  if (replay.week != week) return "the replay is of another game";
  if (replay.difficulty != difficulty) return "the replay is of another difficulty";
  if (replay.daily != daily) {
    return daily != 0 ? "the replay is not of this day's run" : "the replay is of a daily run";
  }
  if (replay.steps > kMaxReplaySteps) return "the replay is longer than a replay may be";
  if (replay.steps <= 0) return "the replay has no steps";
  return "";
}

Ghost MakeGhost(const Replay& replay, const std::string& name, int difficulty, int week,
                int daily) {
  Ghost g;
  const std::string refusal = GhostRefusal(replay, difficulty, week, daily);
  if (!refusal.empty()) {
    Debug("Ghost of " + name + " dropped: " + refusal);
    return g;
  }
  g.name = name;
  g.replay = std::make_unique<Replay>(replay);
  g.cursor = std::make_unique<ReplayCursor>(*g.replay);
  g.world = NewReplayWorld(*g.replay);
  return g;
}

Ghost GhostFromBytes(std::string_view bytes, const std::string& name, int difficulty, int week,
                     int daily) {
  const ReadReplay read = DecodeReplay(bytes);
  if (!read.ok()) {
    Debug("Ghost of " + name + " dropped: " + read.error);
    return Ghost{};
  }
  return MakeGhost(read.replay, name, difficulty, week, daily);
}

void StepGhost(Ghost& g, int level_before, int level_after) {
  if (!CanStep(g)) return;
  if (g.world.Level == level_before) StepReplay(g.world, *g.cursor);
  while (g.world.Level < level_after && CanStep(g)) StepReplay(g.world, *g.cursor);
}

bool GhostOn(const Ghost& g, int level) {
  return CanStep(g) && g.world.Level == level;
}
