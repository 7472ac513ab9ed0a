// The daily run's leader on the score server as the ghost of a daily game: its replay
// fetched once as the run starts, on the game's only thread (a bounded wait, see
// platform/network.h).
#pragma once

#include "game/ghost.h"

// The ghost of the first-ranked record of `day`'s (YYYYMMDD) online table, named as that
// table's first record when the Online tab fetched it and its score is the replay's, else
// "Leader". No ghost, with why in Debug.txt, when no server is set, the replay can't be had
// (no leader yet, an older server, no answer, a reply cut at the client's limit) or can't
// race the day's run (damaged, of another day or game).
Ghost DailyLeaderGhost(int day);
