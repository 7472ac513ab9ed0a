#include "game/leader_ghost.h"

#include <string>

#include "functions/scores.h"
#include "functions/server_calls.h"
#include "functions/setup_file.h"
#include "game/daily.h"
#include "state/app.h"
#include "state/debug_log.h"

namespace {

constexpr char kLeaderName[] = "Leader";

// Why the leader's replay is not in `bytes`, as the latest request left it; "" when it is.
std::string NotFetched(const std::string& bytes) {
  const ServerCallState& call = LastServerCall();
  if (!call.failure.empty())
    return call.reached ? "no answer from the server" : "server not reached";
  if (call.status == 404) return "no leader on the server yet, or a server without daily tables";
  if (!ServerAcknowledged()) return "the server answered HTTP " + std::to_string(call.status);
  if (bytes.empty()) return "the server sent no replay";
  return "";
}

}  // namespace

Ghost DailyLeaderGhost(int day) {
  const std::string where = "Day's leader of " + std::to_string(day) + " not raced: ";
  if (ScoreServer().empty()) {
    Debug(where + "no score server is set");
    return Ghost{};
  }
  const std::string bytes = ServerGetDailyLeader(day);
  const std::string why = NotFetched(bytes);
  if (!why.empty()) {
    Debug(where + why);
    return Ghost{};
  }
  Ghost g = GhostFromBytes(bytes, kLeaderName, kDailyMode, GameWeek(), day);
  // The table fetched earlier names the leader unless someone has passed them since.
  const ScoreRef first = BestRecordOf(Scoreboard.AltScores, kDailyOnlineMode, day);
  if (g.replay && first && first->Score == g.replay->score && !first->Name.empty())
    g.name = first->Name;
  return g;
}
