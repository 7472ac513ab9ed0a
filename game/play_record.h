// The end of a game: the player's name and the game's score record.
#pragma once

#include "game/world.h"

// Asks the player's name, then adds the finished game's record to the local score table
// (newest first) and leaves it in Scoreboard.High, and keeps the game's replay
// (LastGameReplay) beside the score file. The score file is written at the close.
void RecordGame(const World& w);
