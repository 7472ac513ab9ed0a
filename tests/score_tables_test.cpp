// The high-score panel: ranking, pruning, the time line, hover and hold, the information
// box, scrolling, the pop-ups and the badge bits.
#include "functions/score_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "functions/assets.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/replay_files.h"
#include "functions/scores.h"
#include "platform/files.h"
#include "state/app.h"
#include "support/fixture.h"

namespace {

using platform::headless::DrawCall;

// The title screen's panel on the 1280 x 960 virtual screen.
constexpr int kLeft = 940, kWide = 335;
// X is 947 and B is 950, and the expected positions below are offsets from them. Row 1 starts at B
// - 579 = 371 with 17 pixels to a row, the time line runs from B - 150 = 800 down to 950, and the
// information box begins at B - 719 = 231.
constexpr int X = kLeft + 7, B = 960 - 10;

// Each record gets the same timestamp, so age is told by the place in the list alone: the front is
// the newest. Level and GameFlags keep their defaults, which are what the Graph calls here ask
// for.
ScoreRef Record(int64_t score, const std::string& name, int mode = 0) {
  auto r = std::make_shared<Scores>();
  r->Score = score;
  r->Name = name;
  r->GameMode = mode;
  r->Timestamp = 64612319400;
  return r;
}

class ScoreTablesTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetScoreState();
    ResetScoreTableState();
    SetDrawBudgets(50000, 0, 0);
    testing_support::UseTableIcons();
    MouseAt(0, 0);
  }
  void MouseAt(int x, int y) {
    hl.input->MoveMouse(static_cast<float>(x), static_cast<float>(y));
    TrackPointer();
  }
  // The calls that `fn` draws.
  std::vector<DrawCall> Drawn(const std::function<void()>& fn) {
    platform::Gfx().Flip(0);
    fn();
    platform::Gfx().Flip(0);
    return hl.graphics->LastFrame();
  }
  std::vector<DrawCall> DrawPanel(int mode = 0) {
    return Drawn([mode] { Graph(kLeft, kWide, mode, 0, 0, 1); });
  }
  // Fills Highscores newest first with the given scores; names are "r1", "r2", ... in order.
  // Returns the records in that order.
  std::vector<ScoreRef> Fill(const std::vector<int64_t>& scores, int mode = 0) {
    std::vector<ScoreRef> records;
    for (size_t i = 0; i < scores.size(); ++i) {
      records.push_back(Record(scores[i], "r" + std::to_string(i + 1), mode));
      AddRecord(records.back());
    }
    return records;
  }
  std::vector<std::string> TableNames() {
    std::vector<std::string> out;
    for (int k = 1; k <= 25; ++k) {
      if (ScoreTables.HighTable[k]) out.push_back(ScoreTables.HighTable[k]->Name);
    }
    return out;
  }
};

// Gives the first call with exactly this text, or null. The pointer leads into calls, so that
// vector has to outlive it. A name can appear both in a row and in the information box; tests that
// need one of them compare y as well.
const DrawCall* FindText(const std::vector<DrawCall>& calls, const std::string& text) {
  for (const auto& c : calls) {
    if (c.kind == DrawCall::kText && c.text == text) return &c;
  }
  return nullptr;
}

// An image of 0 counts the calls of that kind whatever image they use.
int Count(const std::vector<DrawCall>& calls, DrawCall::Kind kind, int image = 0) {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const DrawCall& c) {
    return c.kind == kind && (image == 0 || c.image == image);
  }));
}

TEST_F(ScoreTablesTest, RanksMatchingRecordsByScoreNewerFirstOnTies) {
  Fill({50, 80, 50, 80, 10});
  AddRecord(Record(999, "other mode", 1));
  auto other_level = Record(999, "other level");
  other_level->Level = 2;
  AddRecord(other_level);
  auto other_flags = Record(999, "other flags");
  other_flags->GameFlags = 1;
  AddRecord(other_flags);

  EXPECT_EQ(Graph(kLeft, kWide, 0, 0, 0, 0), 80);
  EXPECT_EQ(TableNames(), (std::vector<std::string>{"r2", "r4", "r1", "r3", "r5"}));
  EXPECT_EQ(ScoreTables.ThisIsHigh->Name, "r2");
  EXPECT_EQ(Graph(kLeft, kWide, 1, 0, 0, 0), 999);
  EXPECT_EQ(ScoreTables.ThisIsHigh->Name, "other mode");
}

TEST_F(ScoreTablesTest, OnlyTwentyFiveRowsAndTiesWithTheLastStayOut) {
  std::vector<int64_t> scores;
  for (int s = 124; s >= 100; --s) scores.push_back(s);
  scores.push_back(100);  // equals the 25th
  scores.push_back(99);   // below all
  Fill(scores);
  Graph(kLeft, kWide, 0, 0, 0, 0);
  std::vector<std::string> names = TableNames();
  ASSERT_EQ(names.size(), 25u);
  EXPECT_EQ(names.back(), "r25");

  AddRecord(Record(101, "late"));
  Graph(kLeft, kWide, 0, 0, 0, 0);
  names = TableNames();
  EXPECT_EQ(names[23], "r24");  // the newer of the two 101s
  EXPECT_EQ(names[24], "late");
  EXPECT_EQ(std::count(names.begin(), names.end(), "r25"), 0);  // pushed out
}

TEST_F(ScoreTablesTest, AnEmptyTableReturnsZeroAndKeepsThisIsHigh) {
  auto kept = Record(5, "kept");
  kept->Level = 1;
  AddRecord(kept);
  AddRecord(Record(7, "hard", 2));
  Graph(kLeft, kWide, 0, 1, 0, 0);
  ASSERT_EQ(ScoreTables.ThisIsHigh, kept);
  auto calls = DrawPanel(0);
  EXPECT_EQ(Graph(kLeft, kWide, 0, 0, 0, 1), 0);
  EXPECT_EQ(ScoreTables.ThisIsHigh, kept);
  EXPECT_EQ(Count(calls, DrawCall::kText), 0);
  EXPECT_EQ(Count(calls, DrawCall::kImage), 0);
  ASSERT_GE(calls.size(), 1u);  // the panel itself
  EXPECT_EQ(calls[0].kind, DrawCall::kRect);
  EXPECT_EQ(calls[0].x, X);
  EXPECT_EQ(calls[0].y, B - 575);
  EXPECT_EQ(calls[0].w, kWide + 2);
  EXPECT_FLOAT_EQ(calls[0].state.alpha, 0.6f);
}

TEST_F(ScoreTablesTest, TheOnlineTableLeavesThisIsHighAndCutsTheScoreTo32Bits) {
  AddOnlineRecords({*Record((int64_t{1} << 32) + 5, "far", -2)});
  EXPECT_EQ(AltGraph(kLeft, kWide, -2, 0, 0, 0), 5);
  EXPECT_EQ(ScoreTables.ThisIsHigh, nullptr);
  EXPECT_EQ(Graph(kLeft, kWide, -2, 0, 0, 0), 0);  // Graph reads the local list only
}

TEST_F(ScoreTablesTest, DrawingPrunesRecordsBeyondTheFiftyNewestThatAreNotRanked) {
  std::vector<int64_t> scores;
  for (int s = 60; s >= 1; --s) scores.push_back(s);  // newest best
  Fill(scores, 1);
  Graph(kLeft, kWide, 1, 0, 0, 0);
  EXPECT_EQ(Scoreboard.Highscores.size(), 60u) << "a call that doesn't draw removes nothing";
  EXPECT_TRUE(hl.system->traces.empty());

  DrawPanel(1);
  EXPECT_EQ(Scoreboard.Highscores.size(), 50u);
  const std::string pruned = "Score record pruned (not ranked, beyond the 50 newest), difficulty 1";
  EXPECT_EQ(hl.system->traces, std::vector<std::string>(10, pruned));
  EXPECT_EQ(Scoreboard.Highscores.back()->Name, "r50");

  // An old record that is ranked stays.
  AddRecord(Record(1000, "old best", 1));
  for (int i = 0; i < 5; ++i) AddRecord(Record(0, "old", 1));
  DrawPanel(1);
  EXPECT_EQ(Scoreboard.Highscores.size(), 51u);
  EXPECT_EQ(Scoreboard.Highscores.back()->Name, "old best");
}

TEST_F(ScoreTablesTest, APrunedRecordTakesItsReplayAlong) {
  std::vector<int64_t> scores;
  for (int s = 60; s >= 1; --s) scores.push_back(s);
  Fill(scores, 1);
  for (const ScoreRef& r : Scoreboard.Highscores)
    ASSERT_TRUE(SaveReplay(r, "replay " + std::to_string(r->Score)));
  DrawPanel(1);
  ASSERT_EQ(Scoreboard.Highscores.size(), 50u);
  for (const ScoreRef& r : Scoreboard.Highscores) EXPECT_TRUE(HasReplay(*r)) << r->Score;
  // The scores 1 to 10 are the ten that were dropped. They are no longer in the list, so each is
  // built again to ask for its replay; a file type of 0 means that nothing is at that path.
  for (int64_t gone = 1; gone <= 10; ++gone) {
    const ScoreRef r = Record(gone, "", 1);
    EXPECT_FALSE(HasReplay(*r)) << gone;
    EXPECT_EQ(platform::FileType(ReplayPath(*r)), 0) << gone;
  }
  EXPECT_EQ(*ReplayOf(*Scoreboard.Highscores.front()), "replay 60");
}

TEST_F(ScoreTablesTest, TheTimeLineDrawsTheNewestGamesThatFit) {
  std::vector<int64_t> scores;
  for (int s = 0; s < 30; ++s) scores.push_back(s == 1 ? 300 : 150);
  Fill(scores);
  auto calls = DrawPanel();
  std::vector<DrawCall> points;
  for (const auto& c : calls) {
    if (c.kind == DrawCall::kImage && c.image == Assets.CommonIconsF) points.push_back(c);
  }
  // From x = 1256 leftwards in steps of 18 while right of the panel's edge.
  ASSERT_EQ(points.size(), 18u);
  EXPECT_EQ(points[0].x, 1256);  // centre of the 16 x 16 icon drawn from (px - 8, y - 8)
  EXPECT_EQ(points[0].y, B - 75);
  EXPECT_EQ(points[0].frame, icons::kGraphPoint);
  EXPECT_EQ(points[1].x, 1238);
  EXPECT_EQ(points[1].y, B - 150);  // the best game tops the strip
  EXPECT_EQ(points[17].x, 1256 - 17 * 18);

  // Two frames with the pointer on the strip's left end scroll it by 16.
  MouseAt(1280 - (kWide + 32) + 10, B - 75);
  DrawPanel();
  DrawPanel();
  MouseAt(0, 0);
  ASSERT_EQ(ScoreTables.fscroll, 16);
  calls = DrawPanel();
  EXPECT_EQ(Count(calls, DrawCall::kImage, Assets.CommonIconsF), 19);
}

TEST_F(ScoreTablesTest, RowsShowNameAndScoreInsideThePanel) {
  AddRecord(Record(1234, "A name longer than twenty-four letters"));
  auto calls = DrawPanel();
  const DrawCall* name = FindText(calls, "A name longer than twent");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->x, X + 2);
  EXPECT_EQ(name->y, B - 579);
  // As it is, not padded to twelve digits, and clear of the window's right edge.
  EXPECT_EQ(FindText(calls, "000000001234"), nullptr);
  const DrawCall* score = FindText(calls, "1234");
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->x + score->w, X + kWide - 14);  // right-aligned
}

TEST_F(ScoreTablesTest, HoverAndHoldChooseTheInformationBox) {
  const std::vector<ScoreRef> records = Fill({100, 200, 300});
  records.back()->Best[kCompletedSlot] = 1;
  records[1]->Badges = 0b101;

  // The box's score is the text at its place (the rows show the scores too).
  auto boxed = [&](const std::vector<DrawCall>& calls, const std::string& score) {
    for (const auto& c : calls)
      if (c.kind == DrawCall::kText && c.text == score && c.y == B - 694) return true;
    return false;
  };
  EXPECT_FALSE(boxed(DrawPanel(), "200"));  // nothing hovered: no box

  // The second point's column is (1229, 800) to (1248, 950).
  MouseAt(1238, 850);
  hl.input->SetMouseButton(platform::kMouseLeft, true);
  auto calls = DrawPanel();
  EXPECT_EQ(ScoreTables.HoldMe, 2);
  const DrawCall* title = nullptr;
  for (const auto& c : calls) {
    if (c.kind == DrawCall::kText && c.text == "r2" && c.y == B - 715) title = &c;
  }
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(boxed(calls, "200"));
  EXPECT_NE(FindText(calls, "14-03-2010, 18:30:00"), nullptr);
  EXPECT_EQ(FindText(calls, "Complete!"), nullptr);
  std::vector<DrawCall> badges;
  for (const auto& c : calls) {
    if (c.kind == DrawCall::kImage && c.image == Assets.BadgeIcons) badges.push_back(c);
  }
  ASSERT_EQ(badges.size(), 2u);
  EXPECT_EQ(badges[0].frame, 0);
  EXPECT_EQ(badges[1].frame, 2);
  EXPECT_FLOAT_EQ(badges[0].state.scale_x, 0.28f);

  // Held: the box stays after the pointer leaves and the button is up.
  hl.input->SetMouseButton(platform::kMouseLeft, false);
  MouseAt(0, 0);
  calls = DrawPanel();
  EXPECT_TRUE(boxed(calls, "200"));

  // Hovering a row while a point is held shows the hovered record (row 1 holds r3).
  MouseAt(1000, B - 579 + 5);
  calls = DrawPanel();
  EXPECT_TRUE(boxed(calls, "300"));
  EXPECT_NE(FindText(calls, "Complete!"), nullptr);
  EXPECT_FALSE(boxed(calls, "200"));

  // A click on row 3 holds it.
  MouseAt(1000, B - 579 + 2 * 17 + 5);
  hl.input->SetMouseButton(platform::kMouseLeft, true);
  DrawPanel();
  EXPECT_EQ(ScoreTables.HoldMe, kHeldRow + 3);
  hl.input->SetMouseButton(platform::kMouseLeft, false);
  MouseAt(0, 0);
  EXPECT_TRUE(boxed(DrawPanel(), "100"));
}

TEST_F(ScoreTablesTest, TheOnlineBoxIsGreen) {
  AddOnlineRecords({*Record(10, "net", -1)});
  MouseAt(1000, B - 579 + 5);
  auto calls = Drawn([] { AltGraph(kLeft, kWide, -1, 0, 0, 1); });
  auto box = std::find_if(calls.begin(), calls.end(), [](const DrawCall& c) {
    return c.kind == DrawCall::kRect && c.y == B - 719;
  });
  ASSERT_NE(box, calls.end());
  EXPECT_EQ(box->state.r, 125);
  EXPECT_EQ(box->state.g, 180);
  EXPECT_FLOAT_EQ(box->state.alpha, 1);
}

TEST_F(ScoreTablesTest, TheStripsEndsScrollWithinLimits) {
  Fill({1});
  // x is 923 here, at the left end of the strip, where the pointer scrolls towards older games.
  MouseAt(1280 - (kWide + 32) + 10, B - 75);
  // There are more drawings than are needed to reach the end, so the value shows the limit of 1000
  // and not just how far the scrolling got.
  for (int i = 0; i < 200; ++i) DrawPanel();
  EXPECT_EQ(ScoreTables.fscroll, 1000);
  Graph(kLeft, kWide, 0, 0, 0, 0);
  EXPECT_EQ(ScoreTables.fscroll, 1000) << "only drawing calls scroll";
  MouseAt(1280 - 10, B - 75);
  DrawPanel();
  // One drawing moves the strip back by 8. From 992 another 124 bring it to 0, and the rest of the
  // 200 below must not take it under that.
  EXPECT_EQ(ScoreTables.fscroll, 992);
  for (int i = 0; i < 200; ++i) DrawPanel();
  EXPECT_EQ(ScoreTables.fscroll, 0);
}

TEST_F(ScoreTablesTest, APopUpRisesAndFadesOverOneHundredTwentyFrames) {
  Gimme(50, 100, 200, 255, 0, 0);
  std::vector<DrawCall> texts;
  for (int i = 0; i < 130; ++i) {
    for (const auto& c : Drawn(DrawScores)) {
      if (c.kind == DrawCall::kText) texts.push_back(c);
    }
  }
  ASSERT_EQ(texts.size(), 120u);
  EXPECT_TRUE(ScoreTables.scoreget.empty());
  EXPECT_EQ(texts.front().text, "50");
  EXPECT_EQ(texts.front().y + texts.front().h / 2, 199);
  EXPECT_EQ(texts.front().state.r, 255);
  EXPECT_NEAR(texts.front().state.alpha, 119.0f / 120, 1e-6);
  EXPECT_EQ(texts.back().y + texts.back().h / 2, 170);
  EXPECT_FLOAT_EQ(texts.back().state.alpha, 0);
}

// Bits are counted from 1, so bit 3 has the value 4. Setting works on bits 1 to 30 and clears 31
// and 32 in its result, while reading reaches bit 32.
TEST(BadgeBits, GetAndSet) {
  EXPECT_EQ(SetFlag(0, 3, 1), 4);
  EXPECT_EQ(GetFlag(4, 3), 1);
  EXPECT_EQ(GetFlag(4, 2), 0);
  EXPECT_EQ(SetFlag(7, 2, 0), 5);
  EXPECT_EQ(SetFlag(static_cast<int>(0xC0000001u), 2, 1), 3);  // bits 31 and 32 cleared
  EXPECT_EQ(SetFlag(0, 31, 1), 0);
  EXPECT_EQ(GetFlag(static_cast<int>(0x80000000u), 32), 1);
  // A bit number outside 1 to 32 reads as 0 even where all bits are set, and setting one leaves
  // the value as it was.
  EXPECT_EQ(GetFlag(-1, 0), 0);
  EXPECT_EQ(GetFlag(-1, 33), 0);
  EXPECT_EQ(SetFlag(5, 40, 1), 5);
}

}  // namespace
