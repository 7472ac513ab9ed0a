// The end of a game: the player's name and the game's score record.
#include "game/play_record.h"

#include <memory>

#include "functions/name_entry.h"
#include "functions/scores.h"
#include "functions/sound.h"
#include "functions/timedate.h"
#include "state/app.h"

void RecordGame(int score, bool quit) {
  GetPlayerName();
  auto High = std::make_shared<Scores>();
  High->Score = score;
  High->Timestamp = Timestamp("");
  High->Badges = Sound.Mybadges;
  High->Name = App.MyName;
  for (int k = 1; k <= 30; ++k) High->Best[k] = App.MyBest[k];
  High->Level = App.GameLevel;
  High->GameMode = App.GameMode;
  High->GameFlags = App.GameFlags;
  if (quit) High->Quit = 1;
  Scoreboard.High = High;
  Scoreboard.Highscores.push_back(High);
  SortScores(Scoreboard.Highscores);
}
