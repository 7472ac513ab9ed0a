// The difficulty chosen on the title screen and the score tables' further keys. PlayGame
// starts its world on it; the tables and the online panel show its tables. A world keeps a
// difficulty of its own (game/world.h), so a watched replay leaves this one alone.
#pragma once

// The difficulties by the numbers the score tables, replays and the level builder use.
enum Difficulty : int { kEasy, kMedium, kHard };
inline constexpr int kDifficulties = 3;

// "Easy", "Medium" or "Hard"; empty for any other number.
const char* ModeName(int mode);

// A Difficulty.
int GameMode();
void SetGameMode(int mode);
// The title's fourth choice: the daily run instead of the difficulty (which is kept for the
// tabs that show a difficulty's table).
bool DailyChosen();
void SetDailyChosen(bool daily);
// Further score-table keys, always 0 in this game.
inline constexpr int GameLevel = 0;
inline constexpr int GameFlags = 0;
