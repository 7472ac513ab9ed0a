// A whole run on the headless back-end: start-up, the title screen's tabs and difficulty
// keys, a game started and lost, Escape, the closing screen and the end of the run.
#include "main/shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "functions/comments.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "game/difficulty.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "state/app.h"
#include "state/settings.h"
#include "support/fixture.h"

namespace {

using testing_support::ReadText;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

class WholeRun : public testing_support::WholeRunTest {};

// The title's choice after the three difficulties.
constexpr int kDailyEntry = kDifficulties;

TEST_F(WholeRun, TitleScreenGameAndClosingScreen) {
  MakeGameTree(true);
  std::ofstream(scratch + "Files/Setup.ini") << "[Controls]\r\nKey=10,32\r\nMaster = 80\r\n";
  auto& in = *hl.input;

  enum Phase { kWaitTitle, kAbout, kHiscore, kDifficulty, kStart, kPlaying, kBackAtTitle, kDone };
  Phase phase = kWaitTitle;
  int mark = 0;
  std::vector<int> modes_seen;
  bool saw_about = false, saw_hiscores = false, played = false, typed_name = false;
  bool saw_game_over = false;

  hl.graphics->on_flip = [&](int f) {
    switch (phase) {
      case kWaitTitle:
        if (Shows("Hit [Tab] for settings")) {
          EXPECT_EQ(App.DebugMode, 0);  // the engine test switched the overlay off
          mark = f;
          in.TapAt(f + 40, vk::Digit3, 3);
          phase = kAbout;
        }
        break;
      case kAbout:
        if (f == mark + 50) {
          saw_about = Shows("About") && Shows("A Game by Orlund") && Shows("3.About");
          EXPECT_FALSE(Shows("2.Online"));
          in.TapAt(f + 1, vk::Digit2, 3);  // no Online tab in this game: nothing happens
          in.TapAt(f + 10, vk::Digit1, 3);
          phase = kHiscore;
        }
        break;
      case kHiscore:
        if (f == mark + 75) {
          saw_hiscores = Shows("Hiscores");
          EXPECT_FALSE(Shows("A Game by Orlund"));
          // Down, Up, Up, Down: Medium, Easy, the daily run (wrapping), Easy.
          for (int i = 0; i < 4; ++i)
            in.TapAt(f + 1 + i * 6, i == 1 || i == 2 ? vk::Up : vk::Down, 2);
          phase = kDifficulty;
        }
        [[fallthrough]];
      case kDifficulty:
        if (phase == kDifficulty) {
          const int entry = DailyChosen() ? kDailyEntry : GameMode();
          if (modes_seen.empty() || modes_seen.back() != entry) modes_seen.push_back(entry);
          if (f == mark + 110) {
            EXPECT_EQ(App.InGame, GamePhase::kTitle);  // up and down never start a game
            in.TapAt(f + 1, vk::Right, 2);
            phase = kStart;
          }
        }
        break;
      case kStart:
        if (App.InGame == GamePhase::kPlaying) {
          played = true;
          // Level 1 on Easy starts at the bottom of a strip: a hole lies to the left.
          in.KeyDownAt(f + 30, vk::Left);
          in.KeyUpAt(f + 40, vk::Left);
          phase = kPlaying;
        }
        break;
      case kPlaying:
        if (Shows("Game Over")) saw_game_over = true;
        if (!typed_name && Shows("Enter Your Name")) {
          typed_name = true;
          in.TypeAt(f + 1, "Tess");
          in.TapAt(f + 5, vk::Return, 0);  // the entry waits for the release without drawing
        }
        if (App.InGame == GamePhase::kTitle && Shows("Hit [Tab] for settings")) {
          in.KeyDownAt(f + 20, vk::Escape);
          phase = kBackAtTitle;
        }
        break;
      case kBackAtTitle:
        if (Shows("Thanks for Playing")) {
          // Escape is still held from the title: the screen waits for it to go up, then
          // for a fresh press.
          const int64_t now = hl.system->now_ms;
          in.AtMillisecond(now + 500, [](auto& i) { i.SetKey(vk::Escape, false); });
          in.AtMillisecond(now + 3000, [](auto& i) { i.SetKey(vk::Space, true); });
          phase = kDone;
        }
        break;
      case kDone: break;
    }
  };

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(phase, kDone);
  EXPECT_TRUE(saw_about);
  EXPECT_TRUE(saw_hiscores);
  EXPECT_EQ(modes_seen, (std::vector<int>{kEasy, kMedium, kEasy, kDailyEntry, kEasy}));
  EXPECT_TRUE(played);
  EXPECT_TRUE(saw_game_over);
  const std::string week = std::to_string(kCatalogueNumber);
  EXPECT_EQ(hl.graphics->title, "#" + week + " : Vornic Game");
  EXPECT_FALSE(hl.graphics->DisplayOpen());
  EXPECT_TRUE(hl.input->pointer_shown);

  const auto log = Lines(ReadText(scratch + "Files/Debug.txt"));
  const std::vector<std::string> header = {"Orlund's Fandrel Engine\r",
                                           "----------------------------\r",
                                           "Week #" + week + "\r",
                                           "----------------------------\r",
                                           "#" + week + " : Vornic Game\r",
                                           "----------------------------\r",
                                           "\r",
                                           "Loading\r"};
  ASSERT_GE(log.size(), header.size() + 5);
  EXPECT_TRUE(std::equal(header.begin(), header.end(), log.begin()));
  const std::vector<std::string> closing = {"Closing Up\r", "\r", "Bye!\r", "\r",
                                            "Play again, soon!!\r"};
  EXPECT_TRUE(std::equal(closing.begin(), closing.end(), log.end() - 5));
  EXPECT_NE(std::find(log.begin(), log.end(), "\tRequested Resolution : 800x600\r"), log.end());

  const std::string setup = ReadText(scratch + "Files/Setup.ini");
  EXPECT_NE(setup.find("Key=10,32\r\n"), std::string::npos);
  EXPECT_NE(setup.find("Master = 80\r\n"), std::string::npos);
  EXPECT_NE(setup.find("AudioDriver = dummy\r\n"), std::string::npos);
  EXPECT_EQ(platform::FileType(scratch + "Files/" + GameFolder() + "crash.dat"), 0);
}

// The title's Hiscore tab key 1 is the game's test-comment key too: pressed on the title, it
// must not count again once the game has started.
TEST_F(WholeRun, ATitleKeyDoesNotCountAgainInTheGame) {
  MakeGameTree(false);
  auto& in = *hl.input;
  int title_at = -1, game_at = -1;
  bool comment = false;
  hl.graphics->on_flip = [&](int f) {
    if (title_at < 0 && Shows("Hit [Tab] for settings")) {
      title_at = f;
      in.TapAt(f + 5, vk::Digit1, 3);
      in.TapAt(f + 20, 'Z', 3);
    }
    if (game_at < 0 && App.InGame == GamePhase::kPlaying) game_at = f;
    for (const ment& m : Comments.comments) comment = comment || m.txt == "This is a Test Comment";
    if (game_at >= 0 && f == game_at + 60) in.RequestClose();
  };
  EXPECT_EQ(Run(), 0);
  ASSERT_GE(game_at, 0) << "Z started a game";
  EXPECT_FALSE(comment);
}

TEST_F(WholeRun, CloseRequestEndsTheRunFromAnyFrame) {
  MakeGameTree(false);
  hl.graphics->on_flip = [&](int f) {
    if (f == 400) hl.input->RequestClose();
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_GE(hl.graphics->flips, 400);
  // Settings are saved before the closing screen is shown.
  EXPECT_NE(ReadText(scratch + "Files/Setup.ini").find("[Graphics]"), std::string::npos);
}

TEST_F(WholeRun, MissingFilesFolderKeepsEverythingWhereTheProgramStarted) {
  EXPECT_EQ(platform::FileType(scratch + "Files"), 0);
  hl.graphics->on_flip = [&](int f) {
    if (f == 400) hl.input->RequestClose();
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_NE(ReadText(scratch + "Debug.txt").find("Loading"), std::string::npos);
  EXPECT_NE(ReadText(scratch + "Setup.ini").find("[Graphics]"), std::string::npos);
  EXPECT_EQ(platform::CurrentDir(), scratch);
}

TEST_F(WholeRun, StartUpHoldsTheLoadingScreenForTwoAndAHalfSeconds) {
  MakeGameTree(false);
  int64_t title_at = -1;
  hl.graphics->on_flip = [&](int) {
    if (title_at < 0 && hl.graphics->LastFrameHasText("Hit [Tab] for settings")) {
      title_at = hl.system->now_ms;
      hl.input->RequestClose();
    }
  };
  const int64_t start = hl.system->now_ms;
  Run();
  EXPECT_GE(title_at - start, 2500);
}

}  // namespace
