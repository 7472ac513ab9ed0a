// Level generation: the tile field a level is played on, made with the program's one seeded
// random generator (state/random.h). The same level number and difficulty always give the
// same field.
#pragma once
#include <cstdint>

// Cell values: 0 hole, 1 to 6 floor tile (lowered each time it is left, crumbles at 0),
// 7 the exit after it was first left, 8 the exit as generated.
constexpr int kMapStride = 50;     // row stride of Map; columns 0 to MapWidth are used
constexpr int kMapLast = 45;       // highest column and row of the grid
constexpr int kCellSize = 64;      // a cell in virtual-screen units
constexpr int kTileMax = 6;        // the highest floor tile
constexpr int kExitLeft = 7;       // the exit once it has been left
constexpr int kExitNew = 8;        // the exit as generated

// Written by game/level.cpp (a new level) and game/play.cpp (the player's cell, the camera
// and the lowered cells).
struct LevelState {
  int Map[2501] = {};  // cell (x, y) at y * kMapStride + x
  int MapWidth = kMapLast, MapHeight = kMapLast;
  int Total = 0;    // sum of the values 2 to 6 when the level was made
  int TotalOn = 0;  // cells above 0 when the level was made, the exit included
  int px = 0, py = 0;                 // the player's cell
  float aimx = 0, aimy = 0;           // camera target: the player's cell at the screen centre
  float scrollx = 0, scrolly = 0;     // current scroll; cell (x, y) is drawn at x * 64 + scrollx

  int& At(int x, int y) { return Map[y * kMapStride + x]; }
  int At(int x, int y) const { return Map[y * kMapStride + x]; }
};

extern LevelState Field;

// True when (x, y) is a cell of the 46 x 46 grid.
inline bool InGrid(int x, int y) { return x >= 0 && y >= 0 && x <= kMapLast && y <= kMapLast; }

// The difficulty, 0 Easy, 1 Medium, 2 Hard: the title screen chooses it (SetGameMode), the
// level generator, the songs and the record of each game read it.
int GameMode();
void SetGameMode(int mode);
// Further score-table keys, always 0 in this game.
inline constexpr int GameLevel = 0;
inline constexpr int GameFlags = 0;

// Builds level `Level` (1 up) for the difficulty GameMode() on the virtual screen
// Display.JScrw x Display.JScrh, puts the player on the start cell and the camera on it.
// Reseeds the generator.
void GetLevel(int Level);
