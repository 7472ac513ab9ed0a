// The daily run from the title screen: its entry chosen by keys and mouse and showing today's
// date (UTC), a run that goes on past midnight counted for the day it began, and the Hiscore
// tab's table of today's runs. (The pad's way: pads_test.cpp; the levels: daily_test.cpp.)
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "functions/replay_files.h"
#include "functions/scores.h"
#include "functions/timedate.h"
#include "game/daily_date.h"
#include "game/daily_run.h"
#include "game/difficulty.h"
#include "game/play.h"
#include "game/play_record.h"
#include "game/world.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "state/app.h"
#include "support/fixture.h"

namespace {

using platform::headless::DrawCall;

constexpr int64_t kNoon = 1798977600;         // 2027-01-03 12:00:00 UTC
constexpr int64_t kBeforeMidnight = 1799020740;  // 2027-01-03 23:59:00 UTC
constexpr int kToday = 20270103;
constexpr int kSlidIn = 40;  // frames after the title first shows: its rows stand still

class DailyRun : public testing_support::WholeRunTest {
 protected:
  // The wall clock reads `unix` (UTC) now; the millisecond clock is left alone.
  void ClockAt(int64_t unix) { hl.system->start_unix = unix - hl.system->now_ms / 1000; }
  // Where the last frame drew `text`, or nothing.
  const DrawCall* Drawn(const std::string& text) {
    for (const DrawCall& c : hl.graphics->LastFrame())
      if (c.kind == DrawCall::kText && c.text == text) return &c;
    return nullptr;
  }
  // A click inside the text `text` of the last frame, from frame `f` on.
  void ClickOn(int f, const std::string& text) {
    const DrawCall* c = Drawn(text);
    ASSERT_NE(c, nullptr) << text;
    hl.input->MoveMouse(c->x + 10, c->y + 10);
    hl.input->MouseButtonAt(f + 1, platform::kMouseLeft, true);
    hl.input->MouseButtonAt(f + 4, platform::kMouseLeft, false);
  }
  // The title's choice: a difficulty, or kDifficulties for the daily run.
  static int Entry() { return DailyChosen() ? kDifficulties : GameMode(); }
};

TEST_F(DailyRun, TheTitleOffersTodaysRunByKeysAndMouse) {
  MakeGameTree(true);
  ClockAt(kNoon);
  auto& in = *hl.input;
  int mark = -1;
  struct Seen {
    int entry;
    bool table_named;  // the Hiscore tab names the daily table of today
  };
  std::vector<Seen> seen;
  auto look = [&] {
    seen.push_back({Entry(), Shows("Daily 2027-01-03 table") &&
                                 Shows("No scores yet on Daily 2027-01-03")});
  };
  hl.graphics->on_flip = [&](int f) {
    if (mark < 0) {
      if (!Shows("Hit [Tab] for settings")) return;
      mark = f;
    }
    const int t = f - mark;
    if (t == kSlidIn) {
      EXPECT_TRUE(Shows("Daily"));
      EXPECT_TRUE(Shows("2027-01-03"));
      look();
      in.TapAt(f + 1, vk::Up, 2);  // from Easy up, round to the last entry
    }
    if (t == kSlidIn + 10) {
      look();
      in.TapAt(f + 1, vk::Down, 2);  // and round again to Easy
    }
    if (t == kSlidIn + 20) {
      look();
      ClickOn(f, "Daily");
    }
    if (t == kSlidIn + 30) {
      look();
      ClickOn(f, "Hard");
    }
    if (t == kSlidIn + 40) {
      look();
      in.RequestClose();
    }
  };
  EXPECT_EQ(Run(), 0);
  const std::vector<std::pair<int, bool>> want = {
      {kEasy, false}, {kDifficulties, true}, {kEasy, false}, {kDifficulties, true}, {kHard, false}};
  ASSERT_EQ(seen.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(seen[k].entry, want[k].first) << "look " << k;
    EXPECT_EQ(seen[k].table_named, want[k].second) << "look " << k;
  }
  // Choosing the daily run leaves the difficulty the other tabs show where it was.
  EXPECT_EQ(GameMode(), kHard);
}

TEST_F(DailyRun, ARunPastMidnightCountsForTheDayItBegan) {
  MakeGameTree(true);
  ClockAt(kBeforeMidnight);
  auto& in = *hl.input;
  enum Phase { kTitle, kPlaying, kName, kBack, kDone };
  Phase phase = kTitle;
  int mark = -1;
  int started_on = 0;
  bool tab_shows_today = false;
  hl.graphics->on_flip = [&](int f) {
    switch (phase) {
      case kTitle:
        if (mark < 0 && Shows("Hit [Tab] for settings")) mark = f;
        if (mark >= 0 && f == mark + kSlidIn) {
          in.TapAt(f + 1, vk::Up, 2);
          in.TapAt(f + 10, vk::Right, 2);
        }
        if (App.InGame == GamePhase::kPlaying) {
          started_on = GameInProgress() ? GameInProgress()->world.daily : -1;
          // Two minutes on, past midnight, and points on the board: then into a hole.
          ClockAt(kBeforeMidnight + 120);
          AddPlayScore(700);
          in.KeyDownAt(f + 40, vk::Left);
          phase = kPlaying;
        }
        break;
      case kPlaying:
        if (Shows("Enter Your Name")) {
          in.KeyUpAt(f + 1, vk::Left);
          in.TapAt(f + 5, vk::Return, 0);
          phase = kName;
        }
        break;
      case kName:
        if (App.InGame == GamePhase::kTitle && Shows("Hit [Tab] for settings")) {
          mark = f;
          phase = kBack;
        }
        break;
      case kBack:
        if (f == mark + kSlidIn) {
          // The tab shows today's table, the new day's, which the run did not join.
          tab_shows_today = Shows("Daily 2027-01-04 table") &&
                            Shows("No scores yet on Daily 2027-01-04");
          in.RequestClose();
          phase = kDone;
        }
        break;
      case kDone: break;
    }
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(phase, kDone);
  EXPECT_EQ(started_on, kToday);
  EXPECT_TRUE(tab_shows_today);
  ASSERT_FALSE(Scoreboard.Highscores.empty());
  const Scores& r = *Scoreboard.Highscores.front();
  EXPECT_EQ(r.GameMode, kDailyTableMode);
  EXPECT_EQ(r.Level, kToday);
  EXPECT_GE(r.Score, 700);
  EXPECT_EQ(StampDate(r.Timestamp), "04-01-2027");  // it ended on the next day
  EXPECT_NE(ReplayPath(r).find("_daily20270103_"), std::string::npos) << ReplayPath(r);
  EXPECT_EQ(platform::FileType(ReplayPath(r)), 1);
  EXPECT_EQ(LastGameReplay().daily, kToday);
}

class DailyTable : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetScoreState();
  }
  ScoreRef Add(int mode, int level, int64_t score) {
    auto r = std::make_shared<Scores>();
    r->GameMode = mode;
    r->Level = level;
    r->Score = score;
    r->Timestamp = 64612319400 + score;
    AddRecord(r);
    EXPECT_TRUE(SaveReplay(r, "replay"));
    return r;
  }
};

TEST_F(DailyTable, OnlyTheLastWeekOfDaysIsKept) {
  MakeGameTree(false);
  const struct {
    int mode, day;
    bool kept;
  } cases[] = {
      {kDailyTableMode, 20270103, true},
      {kDailyTableMode, 20261228, true},   // six days before
      {kDailyTableMode, 20261227, false},  // seven
      {kDailyTableMode, 20260103, false},
      {kMedium, 0, true},                  // a difficulty's record is no day's
      {kDailyTableMode, 20270301, true},   // a later day (a clock set back) is not pruned
  };
  std::vector<ScoreRef> records;
  for (const auto& c : cases) records.push_back(Add(c.mode, c.day, 100 + records.size()));
  PruneDailyRecords(20270103);
  for (size_t k = 0; k < records.size(); ++k) {
    bool listed = false;
    for (const ScoreRef& r : Scoreboard.Highscores) listed |= r == records[k];
    EXPECT_EQ(listed, cases[k].kept) << cases[k].day;
    EXPECT_EQ(platform::FileType(ReplayPath(*records[k])) == 1, cases[k].kept) << cases[k].day;
  }
}

TEST_F(DailyTable, ADailyGameThatScoredNothingAddsNoRecord) {
  MakeGameTree(false);
  for (int score : {0, -250}) {
    World w = NewDailyWorld(kToday);
    w.score = score;
    w.endofgame = kGameQuit;
    RecordGame(w);
    EXPECT_TRUE(Scoreboard.Highscores.empty()) << score;
  }
}

}  // namespace
