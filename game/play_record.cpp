// The end of a game: what its card and the name entry say of it, the player's name and the
// game's score record.
#include "game/play_record.h"

#include <memory>

#include "functions/account.h"
#include "functions/name_entry.h"
#include "functions/replay_files.h"
#include "functions/score_tables.h"
#include "functions/scores.h"
#include "functions/timedate.h"
#include "game/daily_date.h"
#include "game/daily_run.h"
#include "game/difficulty.h"
#include "game/play.h"
#include "game/replay.h"
#include "state/debug_log.h"
#include "state/number_text.h"

GameResult ResultOf(const World& w) {
  // A daily run's table is its day's.
  const int rank = w.daily != 0 ? ScoreRank(w.score, kDailyTableMode, w.daily, GameFlags)
                                : ScoreRank(w.score, w.difficulty, GameLevel, GameFlags);
  return {w.score, w.difficulty, rank, w.daily};
}

bool EntersTable(const GameResult& r) { return r.score > 0 && r.rank <= kTableRows; }

std::string ScoreText(int64_t score) { return "Score " + GroupedDigits(score); }

std::string RankText(const GameResult& r) {
  if (r.score <= 0) return "No score to record";
  const std::string table = r.daily != 0 ? "Daily " + DailyDateText(r.daily) : ModeName(r.difficulty);
  const std::string place = std::to_string(r.rank) + OrdinalSuffix(r.rank) + " on " + table;
  return EntersTable(r) ? place : "Would have been " + place;
}

void RecordGame(const World& w) {
  const GameResult result = ResultOf(w);
  if (!EntersTable(result)) {
    Debug("Game not recorded: " + ScoreText(result.score) + ", " + RankText(result));
    return;
  }
  GetPlayerName({ScoreText(result.score), RankText(result)});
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
