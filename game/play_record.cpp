// The end of a game: the record of the finished game.
#include "game/play_record.h"

#include "functions/sound.h"
#include "main/app.h"

RecordState Records;

void RecordGame(int score, bool quit) {
  GameRecord& r = Records.High;
  r = GameRecord{};
  r.Score = score;
  r.Badges = Sound.Mybadges;
  r.Name = App.MyName;
  for (int k = 1; k <= 30; ++k) r.Best[k] = App.MyBest[k];
  r.Level = App.GameLevel;
  r.GameMode = App.GameMode;
  r.GameFlags = App.GameFlags;
  if (quit) r.Quit = 1;
}
