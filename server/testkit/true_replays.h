// Games played by the replay check from scripted controls, with their replays made as the
// game makes them: the header holds what the game played to. The server's tests and the
// verified-upload benchmark upload these, or damage them.
#pragma once
#include <string>

#include "functions/scores.h"
#include "game/replay.h"

namespace scored::testkit {

struct TrueGame {
  std::string error;  // why the script made no whole game ("" when it did)
  Replay replay;      // as recorded
  std::string bytes;  // EncodeReplay(replay)
  Scores record;      // the record the game made of it (score, difficulty, ending)
};

// Easy: level 1 walked to its exit and taken (4400 points), then into a hole on level 2.
TrueGame EasyGameOfTwoLevels();
// Hard: a step into the hole beside the start, for 0 points; `idle` steps before it.
TrueGame HardGameLostAtOnce(int idle = 5);
// The daily run of `day` (YYYYMMDD): `idle` steps, then, when `walk`, its first level walked by
// its best route and taken; then Quit from the pause menu (on level 1, 0 points, or on 2).
TrueGame DailyGame(int day, bool walk, int idle = 5);
// The game of `replay`'s controls played again, its header made to match: a changed control
// gives a game of its own.
TrueGame Replayed(Replay replay);

}  // namespace scored::testkit
