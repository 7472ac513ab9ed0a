// The end of a game: the player's name and the game's score record.
#pragma once
#include <cstdint>
#include <string>

// The figures a finished game leaves for its score record.
struct GameRecord {
  int64_t Score = 0;
  int64_t Timestamp = 0;
  int Badges = 0;
  std::string Name;
  int Best[31] = {};
  int Level = 0;
  int GameMode = 0;
  int GameFlags = 0;
  int Quit = 0;  // 1 when the game ended in a hole or through Quit
};

struct RecordState {
  GameRecord High;  // the record of the last game
};

extern RecordState Records;

// Asks the player's name and records the finished game.
void RecordGame(int score, bool quit);
