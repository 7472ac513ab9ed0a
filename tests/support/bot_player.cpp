// The test player: taps, and a search for the way to the exit.
#include "support/bot_player.h"

#include "game/direction.h"
#include "game/level.h"
#include "state/app.h"

namespace testing_support {

namespace {
constexpr int kTapGap = 10;  // 8 steps to walk, 1 to land, 1 spare
constexpr uint8_t kControlOf[5] = {0, kCtlUp, kCtlDown, kCtlLeft, kCtlRight};

bool IsExit(int v) { return v == kExitLeft || v == kExitNew; }

// The first walk on a shortest way over standing cells from the figure to the exit, or kStill.
Direction TowardsExit(const LevelState& f) {
  constexpr int kCells = (kMapLast + 1) * (kMapLast + 1);
  int first[kCells];
  int queue[kCells];
  for (int& d : first) d = -1;
  int head = 0, tail = 0;
  const int start = f.py * (kMapLast + 1) + f.px;
  first[start] = kStill;
  queue[tail++] = start;
  while (head < tail) {
    const int at = queue[head++];
    const int x = at % (kMapLast + 1), y = at / (kMapLast + 1);
    if (at != start && IsExit(f.At(x, y))) return static_cast<Direction>(first[at]);
    for (int d = kUp; d <= kRight; ++d) {
      const int nx = x + kCellSteps[d].dx, ny = y + kCellSteps[d].dy;
      const int next = ny * (kMapLast + 1) + nx;
      if (!InGrid(nx, ny) || f.At(nx, ny) <= 0 || first[next] != -1) continue;
      first[next] = at == start ? d : first[at];
      queue[tail++] = next;
    }
  }
  return kStill;
}
}  // namespace

uint8_t BotPlayer::Controls(const World& w) {
  if (wait_ > 0) {
    --wait_;
    return 0;
  }
  wait_ = kTapGap - 1;
  const LevelState& f = w.field;
  if (w.endoflevel == 0 && w.LeftOver < kEndBelow) {
    if (IsExit(f.At(f.px, f.py))) return kCtlAction;
    const Direction way = TowardsExit(f);
    if (way != kStill && rng_.Rand(0, 9) != 0) return kControlOf[way];
  }
  // One walk in a hundred goes anywhere; the others onto the tile that holds best.
  if (rng_.Rand(0, 99) == 0) return kControlOf[rng_.Rand(kUp, kRight)];
  Direction best = kStill;
  int best_value = 0;
  const int offset = rng_.Rand(0, 3);
  for (int k = 0; k < 4; ++k) {
    const int d = kUp + (k + offset) % 4;
    const int x = f.px + kCellSteps[d].dx, y = f.py + kCellSteps[d].dy;
    if (!InGrid(x, y)) continue;
    const int v = IsExit(f.At(x, y)) ? 1 : f.At(x, y);
    if (v > best_value) {
      best = static_cast<Direction>(d);
      best_value = v;
    }
  }
  return kControlOf[best];
}

Replay BotReplay(int64_t seed, int difficulty, int64_t most_steps) {
  return BotReplayOf(NewWorld(difficulty), seed, most_steps);
}

Replay BotReplayOf(World w, int64_t seed, int64_t most_steps) {
  StartRecording(w, GameWeek(), false);
  BotPlayer bot(seed);
  while (!WorldEnded(w)) {
    StepWorld(w, bot.Controls(w));
    if (w.steps >= most_steps) QuitWorld(w);
  }
  return RecordedReplay(w);
}

}  // namespace testing_support
