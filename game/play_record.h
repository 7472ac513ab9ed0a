// The end of a game: what its card and the name entry say of it, the player's name and the
// game's score record.
#pragma once

#include <cstdint>
#include <string>

#include "game/world.h"

// A finished game's score and the place it takes in the local table of its difficulty, or of
// its day for a daily run.
struct GameResult {
  int64_t score = 0;
  int difficulty = 0;
  int rank = 0;  // from 1; a place past the table's rows is where it would have ranked
  int daily = 0;  // the day (YYYYMMDD) of a daily run, whose table is its day's
};

// The result of the finished world `w` against the local records as they stand.
GameResult ResultOf(const World& w);
// A game that scored and whose place is inside the table: it is recorded and named.
bool EntersTable(const GameResult& r);
// "Score 1,234".
std::string ScoreText(int64_t score);
// "3rd on Easy" for a game that enters the table, "Would have been 31st on Easy" for one that
// does not, and "No score to record" for a game that scored nothing.
std::string RankText(const GameResult& r);

// For a game that enters its table: asks the player's name (showing the score and its
// place), then adds the game's record to the local score table (newest first), leaves it in
// Scoreboard.High and keeps the game's replay (LastGameReplay) beside the score file. Any
// other game adds nothing. The score file is written at the close.
void RecordGame(const World& w);
