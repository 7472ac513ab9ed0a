// Fuzz target for the replay reader, and for the play loop running whatever short replay it
// accepts (controls no player could press in that order included).
#include "game/replay.h"

#include <string>
#include <string_view>

#include "fuzz/targets/targets.h"
#include "game/replay_check.h"
#include "platform/platform.h"

namespace fuzz {

namespace {
// Longer replays are read but not played, so each input stays quick.
constexpr int64_t kMostStepsPlayed = 3000;

bool SameReplay(const Replay& a, const Replay& b) {
  if (a.rules != b.rules || a.build != b.build || a.week != b.week ||
      a.difficulty != b.difficulty || a.slow_system != b.slow_system || a.quit != b.quit ||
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
  const ReplayCheck check = CheckReplay(bytes);
  if (check.ok() && check.outcome.steps > r.steps) Fail("replay: the game ran past its steps");
  platform::Uninstall();
  return 0;
}

}  // namespace fuzz
