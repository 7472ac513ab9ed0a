// The guided first level: its hints follow the player's steps through Easy level 1; a first
// start offers it on the title and a later one does not; About offers it again; and leaving
// it (or playing it out) keeps the last game, the tables and the difficulty as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "functions/scores.h"
#include "functions/setup_file.h"
#include "game/difficulty.h"
#include "game/guide.h"
#include "game/play.h"
#include "main/reset.h"
#include "platform/keys.h"
#include "state/app.h"
#include "state/debug_log.h"
#include "state/settings.h"
#include "support/fixture.h"

namespace {

using testing_support::ReadText;

// Controls held for a number of steps.
struct Hold {
  uint8_t controls;
  int steps;
};

struct HintCase {
  const char* name;
  std::vector<Hold> script;
  std::vector<GuideHint> hints;  // each hint as it comes up, in order
  bool over;
};

// Easy level 1 is a strip up column 5: the start (a 1) at row 9, a 2, two 3s, the exit at
// row 5 and a 1 beyond it; 1s on both sides of rows 5 to 8, holes elsewhere. One walk is a
// direction held for 10 steps; the world reads none for its first 25.
TEST(GuideHints, FollowThePlayersSteps) {
  const Hold wait{0, 140}, up{kCtlUp, 10}, down{kCtlDown, 10}, left{kCtlLeft, 40};
  using H = GuideHint;
  const HintCase cases[] = {
      {"to the exit, waiting for each hint",
       {{0, 30}, up, wait, up, wait, up, {0, 10}, up, {0, 10}, {kCtlAction, 5}, {0, 300}},
       {H::kWalk, H::kDrops, H::kHole, H::kExit, H::kTakeExit, H::kDone},
       true},
      {"straight to the exit: the hints still come in order",
       {{0, 30}, up, {0, 2}, up, {0, 2}, up, {0, 2}, up, {0, 400}, {kCtlAction, 5}, {0, 300}},
       {H::kWalk, H::kDrops, H::kHole, H::kExit, H::kTakeExit, H::kDone},
       true},
      {"stepping off the exit points back at it",
       {{0, 30}, up, wait, up, wait, up, {0, 10}, up, {0, 10}, down, {0, 10}},
       {H::kWalk, H::kDrops, H::kHole, H::kExit, H::kTakeExit, H::kExit},
       false},
      {"standing still keeps the first hint", {{0, 600}}, {H::kWalk}, false},
      {"into the hole beside the start", {left, {0, 200}}, {H::kWalk, H::kFell}, true},
  };
  for (const HintCase& c : cases) {
    World w = NewGuideWorld();
    EXPECT_FALSE(w.recording) << c.name;
    GuidedLevel g;
    std::vector<GuideHint> seen{g.hint};
    bool pointed_at_exit = false, pointed_at_hole = false;
    for (const Hold& h : c.script) {
      for (int i = 0; i < h.steps && !g.over; ++i) {
        FollowGuide(g, w, StepWorld(w, h.controls));
        if (g.hint != seen.back()) seen.push_back(g.hint);
        const GuideCell at = GuidePoint(g, w);
        if (g.hint == H::kExit) pointed_at_exit = at.x == 5 && at.y == 5;
        if (g.hint == H::kHole) pointed_at_hole = at.x == 5 && at.y == 9;  // the start crumbled
        EXPECT_FALSE(GuideText(g).empty()) << c.name;
      }
    }
    EXPECT_EQ(seen, c.hints) << c.name;
    EXPECT_EQ(g.over, c.over) << c.name;
    const auto met = [&](H h) { return std::find(seen.begin(), seen.end(), h) != seen.end(); };
    EXPECT_TRUE(pointed_at_exit || !met(H::kExit)) << c.name;
    EXPECT_TRUE(pointed_at_hole || !met(H::kHole)) << c.name;
  }
}

TEST(GuideHints, TheExitHintCountsWhatIsLeftToClear) {
  GuidedLevel g;
  g.hint = GuideHint::kExit;
  World w = NewGuideWorld();
  w.LeftOver = 26;
  EXPECT_EQ(GuideDetail(g, w), "Clear 7 more before it opens");
  w.LeftOver = 19;
  EXPECT_EQ(GuideDetail(g, w), "Only 19 remain here: the exit is open");
  EXPECT_EQ(GuideText(g), "Reach the exit when fewer than 20 steps remain");
}

constexpr char kTitle[] = "Hit [Tab] for settings";
constexpr char kOffer[] = "New here? Press G for a guided first level";
constexpr char kFirstHint[] = "Walk with the arrow keys";
constexpr char kSecondHint[] = "Each tile you leave drops by one";

class GuideRun : public testing_support::WholeRunTest {
 protected:
  // A fresh process in the same folder: the next start of the game.
  void Restart() {
    CloseDebugLog();
    platform::Uninstall();
    ASSERT_TRUE(platform::ChangeDir(scratch));
    ResetAllState();
    hl = platform::headless::Install();
  }
  // Runs the game to its title, notes whether the offer shows there, and closes it.
  bool OffersOnTitle() {
    bool offer = false, title = false;
    hl.graphics->on_flip = [&](int f) {
      if (!Shows(kTitle)) return;
      offer = offer || Shows(kOffer);
      if (!title) hl.input->CloseAt(f + 40);
      title = true;
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(title);
    return offer;
  }
};

TEST_F(GuideRun, AFirstStartOffersTheGuideAndTheNextDoesNot) {
  MakeGameTree(true);
  EXPECT_TRUE(OffersOnTitle());
  EXPECT_NE(ReadText(scratch + "Files/Setup.ini").find("\r\n[Game]\r\nGuide = Offered\r\n"),
            std::string::npos);
  Restart();
  EXPECT_FALSE(OffersOnTitle());
  // A setup file of an earlier version (no such line) counts as a first start.
  Restart();
  std::ofstream(scratch + "Files/Setup.ini") << "[Graphics]\r\nWidth=800\r\nHeight=600\r\n";
  EXPECT_TRUE(OffersOnTitle());
}

// A recorded game first (to its exit, then into a hole on level 2), then the guided level
// from the title by G (no longer offered once a game was played): walked a step and left with
// Escape. The title comes back, still running, with the same last game, records, replay and
// difficulty.
TEST_F(GuideRun, LeavingTheGuideKeepsEverythingAsItWas) {
  MakeGameTree(true);
  auto& in = *hl.input;
  enum Phase { kStart, kPlaying, kGuide, kWalked, kBack, kDone };
  Phase phase = kStart;
  int mark = -1, title_at = 0;
  World played;
  int64_t replay_steps = -1;
  bool offer_after = true, offer_after_game = true, second_hint = false, named = false;
  hl.graphics->on_flip = [&](int f) {
    switch (phase) {
      case kStart:
        if (Shows(kTitle)) {
          in.TapAt(f + 10, vk::Down, 2);  // Medium, so the guide's Easy shows it is not the title's
          in.TapAt(f + 40, vk::Up, 2);
          in.TapAt(f + 70, vk::Z, 3);
          phase = kPlaying;
        }
        break;
      case kPlaying:
        if (mark < 0 && App.InGame == GamePhase::kPlaying) {
          mark = f;
          int at = f + 30;
          for (int code : {vk::Up, vk::Left, vk::Up, vk::Right, vk::Up, vk::Up}) {
            in.TapAt(at, code, 1);
            at += 10;
          }
          in.TapAt(at, vk::Z, 1);
          in.TapAt(at + 300, vk::Right, 1);
          in.TapAt(at + 310, vk::Right, 1);
        }
        if (!named && Shows("Enter Your Name")) {
          named = true;
          in.TypeAt(f + 1, "Gus");  // a G typed into the name starts no guide later
          in.TapAt(f + 5, vk::Return, 0);
        }
        if (mark >= 0 && App.InGame == GamePhase::kTitle && Shows(kTitle)) {
          offer_after_game = Shows(kOffer);
          played = LastGame().world;
          replay_steps = LastGameReplay().steps;
          in.TapAt(f + 40, vk::Down, 2);  // Medium for the guide
          in.TapAt(f + 60, vk::G, 2);
          title_at = f;
          phase = kGuide;
        }
        break;
      case kGuide:
        if (Shows(kFirstHint)) {
          EXPECT_GE(f, title_at + 60) << "the guide started before G was pressed on the title";
          EXPECT_TRUE(Shows("Guided level (Easy 1). Escape skips it"));
          EXPECT_EQ(App.InGame, GamePhase::kTitle);  // no game clock: Escape is the guide's
          in.TapAt(f + 40, vk::Up, 2);
          mark = f;
          phase = kWalked;
        }
        break;
      case kWalked:
        second_hint = second_hint || Shows(kSecondHint);
        // A G pressed in the guide counts there alone: it must not start it again later.
        if (f == mark + 60) in.TapAt(f + 1, vk::G, 2);
        if (f == mark + 90) in.TapAt(f + 1, vk::Escape, 3);
        if (f > mark + 95 && Shows(kTitle)) {
          offer_after = Shows(kOffer);
          mark = f;
          phase = kBack;
        }
        break;
      case kBack:
        // Escape from the guide must not also close the program: it is still on the title.
        if (f == mark + 120) {
          EXPECT_TRUE(Shows(kTitle));
          in.CloseAt(f + 1);
          phase = kDone;
        }
        break;
      case kDone: break;
    }
  };
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(phase, kDone);
  EXPECT_TRUE(second_hint);
  EXPECT_FALSE(offer_after_game);  // a game started is the offer turned down
  EXPECT_FALSE(offer_after);
  ASSERT_EQ(played.score, 4400);
  EXPECT_EQ(LastGame().world.score, played.score);
  EXPECT_EQ(LastGame().world.Level, played.Level);
  EXPECT_EQ(LastGame().world.steps, played.steps);
  EXPECT_EQ(LastGameReplay().steps, replay_steps);
  ASSERT_EQ(Scoreboard.Highscores.size(), 1u);
  EXPECT_EQ(Scoreboard.Highscores.front()->Score, 4400);
  EXPECT_EQ(GameMode(), kMedium);
  const std::string log = ReadText(scratch + "Files/Debug.txt");
  EXPECT_NE(log.find("Guided level: skipped"), std::string::npos);
  EXPECT_EQ(log.find("Guided level: started", log.find("Guided level: started") + 1),
            std::string::npos)
      << "the G pressed in the guide started it again on the title";
}

// A later start: About holds the instructions and offers the guided level, and G plays it to
// its end, back to the title.
TEST_F(GuideRun, AboutOffersTheGuideAgain) {
  MakeGameTree(true);
  std::ofstream(scratch + "Files/Setup.ini") << "[Game]\r\nGuide = Offered\r\n";
  auto& in = *hl.input;
  enum Phase { kStart, kAbout, kGuide, kDone };
  Phase phase = kStart;
  int mark = 0;
  bool offer = false, instructions = false, hints = false, finished = false;
  std::vector<std::string> seen;
  hl.graphics->on_flip = [&](int f) {
    offer = offer || Shows(kOffer);
    switch (phase) {
      case kStart:
        if (Shows(kTitle)) {
          in.TapAt(f + 10, vk::Digit3, 3);
          mark = f;
          phase = kAbout;
        }
        break;
      case kAbout:
        if (f == mark + 40) {
          instructions = Shows("Walking into a hole ends the game.") &&
                         Shows("G: Play the guided level") && Shows("Sound Effects by Orlund");
          in.TapAt(f + 1, vk::G, 2);
          phase = kGuide;
        }
        break;
      case kGuide:
        if (Shows(kFirstHint) && seen.empty()) {
          // Up to the exit, one cell at a time, and Z there.
          for (int n = 0; n < 4; ++n) in.TapAt(f + 30 + 20 * n, vk::Up, 2);
          in.TapAt(f + 130, vk::Z, 3);
          seen.push_back(kFirstHint);
        }
        if (Shows("Well done: the level is finished")) hints = true;
        if (hints && Shows(kTitle)) {
          finished = true;
          in.CloseAt(f + 1);
          phase = kDone;
        }
        break;
      case kDone: break;
    }
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(phase, kDone);
  EXPECT_FALSE(offer);
  EXPECT_TRUE(instructions);
  EXPECT_TRUE(hints);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(Scoreboard.Highscores.empty());
  // No replay was kept for it.
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::is_empty(scratch + "Files/" + GameFolder() + "replays", ec) || ec);
  EXPECT_NE(ReadText(scratch + "Files/Debug.txt").find("Guided level: finished"), std::string::npos);
}

// The setup line is written only once the offer was made.
TEST(GuideSetup, TheOfferIsKeptInTheSetupFile) {
  ResetAllState();
  SetDefaultSettings();
  auto lines = SetupLines();
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "Guide = Offered"), lines.end());
  SetGuideOffered(true);
  lines = SetupLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Guide = Offered"), lines.end());
  ResetAllState();
}

}  // namespace
