// The difficulty chosen on the title screen, 0 Easy, 1 Medium, 2 Hard, and the score
// tables' further keys. PlayGame starts its world on it; the tables and the online panel
// show its tables. A world keeps a difficulty of its own (game/world.h), so a watched replay
// leaves this one alone.
#pragma once

int GameMode();
void SetGameMode(int mode);
// Further score-table keys, always 0 in this game.
inline constexpr int GameLevel = 0;
inline constexpr int GameFlags = 0;
