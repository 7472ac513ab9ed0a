// Today's day and the pruning of older days' daily records.
#include "game/daily_run.h"

#include <vector>

#include "functions/replay_files.h"
#include "functions/scores.h"
#include "functions/timedate.h"
#include "game/daily_date.h"

int DailyToday() { return DailyDateOfDays(UtcDays()); }

void PruneDailyRecords(int day) {
  const int64_t oldest = DailyDaysOf(day) - (kDailyDaysKept - 1);
  std::vector<ScoreRef> old;
  for (const ScoreRef& r : Scoreboard.Highscores)
    if (r->GameMode == kDailyTableMode && DailyDaysOf(r->Level) < oldest) old.push_back(r);
  for (const ScoreRef& r : old) {
    ForgetReplay(*r);
    DropRecord(r);
  }
}
