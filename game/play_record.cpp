// The end of a game: the player's name and the game's score record.
#include "game/play_record.h"

#include <memory>

#include "functions/account.h"
#include "functions/name_entry.h"
#include "functions/replay_files.h"
#include "functions/scores.h"
#include "functions/timedate.h"
#include "game/daily_run.h"
#include "game/difficulty.h"
#include "game/play.h"
#include "game/replay.h"

void RecordGame(const World& w) {
  // A daily run that scored nothing is no attempt worth a row.
  if (w.daily != 0 && w.score <= 0) return;
  GetPlayerName();
  auto High = std::make_shared<Scores>();
  High->Score = w.score;
  High->Timestamp = Timestamp("");
  High->Badges = w.Mybadges;
  High->Name = Account.MyName;
  for (int k = 1; k <= kBestSlots; ++k) High->Best[k] = w.MyBest[k];
  // A daily run's table is its day's.
  High->Level = w.daily != 0 ? w.daily : GameLevel;
  High->GameMode = w.daily != 0 ? kDailyTableMode : w.difficulty;
  High->GameFlags = GameFlags;
  if (w.endofgame == kGameQuit) High->Quit = 1;
  AddRecord(High);
  // A game too long for a replay has none.
  if (LastGameReplay().steps > 0) SaveReplay(High, EncodeReplay(LastGameReplay()));
  if (w.daily != 0) PruneDailyRecords(w.daily);
}
