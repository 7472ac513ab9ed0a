// Fuzz target for the replay reader, and for worlds stepped by whatever short replay it
// accepts (controls no player could press in that order included), checked after every step;
// and for the reader of the daily run's day texts (vornic-tool daily's argument).
#include "game/replay.h"

#include <string>
#include <string_view>

#include "fuzz/targets/targets.h"
#include "game/daily_date.h"
#include "game/replay_check.h"
#include "game/world.h"

namespace fuzz {

namespace {
// Longer replays are read but not played, so each input stays quick.
constexpr int64_t kMostStepsPlayed = 3000;

bool SameReplay(const Replay& a, const Replay& b) {
  if (a.rules != b.rules || a.build != b.build || a.week != b.week ||
      a.difficulty != b.difficulty || a.daily != b.daily || a.slow_system != b.slow_system || a.quit != b.quit ||
      a.score != b.score || a.level != b.level || a.steps != b.steps ||
      a.runs.size() != b.runs.size())
    return false;
  for (size_t k = 0; k < a.runs.size(); ++k)
    if (a.runs[k].controls != b.runs[k].controls || a.runs[k].length != b.runs[k].length)
      return false;
  return true;
}
}  // namespace

int FuzzReplay(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  int date = 0;
  const std::string_view day = bytes.substr(0, 10);
  if (ParseDailyDate(day, date) && (!ValidDailyDate(date) || DailyDateText(date) != day))
    Fail("replay: a day text read as another day");
  const ReadReplay read = DecodeReplay(bytes);
  if (!read.ok()) {
    if (read.replay.steps != 0 || !read.replay.runs.empty())
      Fail("replay: a refused replay kept its steps");
    return 0;
  }
  const Replay& r = read.replay;
  int64_t total = 0;
  for (const ControlRun& run : r.runs) {
    if (run.length == 0 || (run.controls & ~kCtlAll) != 0) Fail("replay: a run out of range");
    total += run.length;
  }
  if (total != r.steps || r.steps < 1 || r.steps > kMaxReplaySteps)
    Fail("replay: steps do not add up");
  const ReadReplay again = DecodeReplay(EncodeReplay(r));
  if (!again.ok() || !SameReplay(again.replay, r))
    Fail("replay: the round trip does not come back");
  if (r.steps > kMostStepsPlayed) return 0;
  const ReplayCheck check = CheckReplay(bytes, r.week);
  if (!check.ok()) Fail("replay: a replay read was not played");
  if (check.outcome.steps > r.steps) Fail("replay: the game ran past its steps");
  // The same game step by step: the kept tile count is the grid's, the figure stays on it.
  World w = NewReplayWorld(r);
  ReplayCursor cursor(r);
  while (!WorldEnded(w) && cursor.taken() < r.steps) {
    StepReplay(w, cursor);
    if (RecountTiles(w.field) != w.field.tiles)
      Fail("replay: the tile count drifted from the grid's");
    if (!InGrid(w.field.px, w.field.py)) Fail("replay: the figure left the grid");
    if (w.Lives < 0 || w.Lives > kLives) Fail("replay: lives out of range");
  }
  if (OutcomeOf(w, cursor).score != check.outcome.score) Fail("replay: two plays differ");
  return 0;
}

}  // namespace fuzz
