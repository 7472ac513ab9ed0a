// vornic-tool replay FILE: plays a replay in a world of its own and prints where it got to. Exit 0 when that is what the replay's header says,
// 3 when it is not, 1 (with the reason) for a replay that is damaged or not of this build.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "game/daily_date.h"
#include "game/replay_check.h"
#include "platform/files.h"
#include "state/app.h"
#include "tools/vornic-tool/command.h"

namespace {
constexpr const char* kUsage = "replay FILE";
constexpr int kDiffers = 3;

int RunReplay(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: vornic-tool %s\n", kUsage);
    return 2;
  }
  const auto bytes = platform::ReadBytes(args[0]);
  if (!bytes) {
    std::fprintf(stderr, "replay: cannot read %s\n", args[0].c_str());
    return 1;
  }
  const ReplayCheck check =
      CheckReplay(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                  GameWeek());
  if (!check.ok()) {
    std::fprintf(stderr, "replay: %s is refused: %s\n", args[0].c_str(), check.error.c_str());
    return 1;
  }
  const ReplayOutcome& got = check.outcome;
  const std::string day =
      check.replay.daily != 0 ? " daily " + DailyDateText(check.replay.daily) : "";
  std::printf("score %" PRId64 " level %d steps %" PRId64 " seconds %.2f%s\n", got.score,
              got.level, got.steps, ReplaySeconds(got.steps), day.c_str());
  if (check.Matches()) return 0;
  const Replay& r = check.replay;
  std::fprintf(stderr, "replay: the header says score %" PRId64 " level %d steps %" PRId64 "%s\n",
               r.score, r.level, r.steps, got.ended ? "" : "; the replayed game had not ended");
  return kDiffers;
}

const tool::Command kReplay("replay", kUsage, RunReplay);
}  // namespace
