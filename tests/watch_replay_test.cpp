// Watching a record's replay from the Hiscore tab, in a whole headless run: a game is played
// and recorded, then watched at normal speed to its end (it ends where the game did, on its
// score), then watched again and left with Escape. Watching adds no record and leaves the
// game's state and the tables as they were.
#include <gtest/gtest.h>

#include <string>

#include "functions/replay_files.h"
#include "functions/scores.h"
#include "game/difficulty.h"
#include "game/play.h"
#include "game/replay.h"
#include "platform/keys.h"
#include "state/app.h"
#include "support/fixture.h"

namespace {

class WatchReplay : public testing_support::WholeRunTest {};

constexpr char kBanner[] = "Replay  (Space: double speed, Escape: leave)";
constexpr char kFastBanner[] = "Replay x2  (Space: normal speed, Escape: leave)";

TEST_F(WatchReplay, ARecordsReplayIsWatchedToItsEndAndLeftWithEscape) {
  MakeGameTree(true);
  auto& in = *hl.input;
  enum Phase { kTitle, kPlaying, kNamed, kWatching, kWatchedAgain, kLeaving, kDone };
  Phase phase = kTitle;
  int mark = 0, banner_frames = 0, fast_frames = 0, name_entries = 0, entries_played = 0;
  bool saw_score_on_card = false, back_after_escape = false;
  World played;
  int mode_before = -1;
  std::string score_text;

  hl.graphics->on_flip = [&](int f) {
    const bool banner = Shows(kBanner), fast = Shows(kFastBanner);
    if (Shows("Enter Your Name")) ++name_entries;
    switch (phase) {
      case kTitle:
        if (Shows("Hit [Tab] for settings")) {
          in.TapAt(f + 40, vk::Z, 3);
          phase = kPlaying;
          mark = -1;
        }
        break;
      case kPlaying:
        if (mark < 0 && App.InGame == GamePhase::kPlaying) {
          mark = f;
          // Level 1 on Easy to its exit and taken, then right into a hole on level 2.
          int at = f + 30;
          for (int code : {vk::Up, vk::Left, vk::Up, vk::Right, vk::Up, vk::Up}) {
            in.TapAt(at, code, 1);
            at += 10;
          }
          in.TapAt(at, vk::Z, 1);
          in.TapAt(at + 300, vk::Right, 1);
          in.TapAt(at + 310, vk::Right, 1);
        }
        if (Shows("Enter Your Name") && name_entries == 1) {
          in.TypeAt(f + 1, "Tess");
          in.TapAt(f + 5, vk::Return, 0);
        }
        if (mark >= 0 && App.InGame == GamePhase::kTitle && Shows("Hit [Tab] for settings")) {
          played = LastGame().world;
          mode_before = GameMode();
          entries_played = name_entries;
          score_text = "Score " + std::to_string(played.score);
          in.TapAt(f + 40, vk::PageDown, 2);
          in.TapAt(f + 50, vk::W, 2);
          phase = kNamed;
        }
        break;
      case kNamed:
        if (banner) {
          phase = kWatching;
          banner_frames = 1;
        }
        break;
      case kWatching:
        if (banner && !Shows("Game Over")) ++banner_frames;
        // The status line's score, and the card's with the record's place.
        if (banner && Shows("Game Over") && Shows(score_text) && Shows("Score 4,400") &&
            Shows("1st on Easy"))
          saw_score_on_card = true;
        if (!banner && Shows("Hit [Tab] for settings")) {
          in.TapAt(f + 40, vk::W, 2);
          in.TapAt(f + 80, vk::Space, 2);
          in.TapAt(f + 140, vk::Escape, 3);
          mark = f;
          phase = kWatchedAgain;
        }
        break;
      case kWatchedAgain:
        if (fast) ++fast_frames;
        if (f > mark + 160 && !banner && !fast && Shows("Hit [Tab] for settings")) {
          back_after_escape = true;
          in.TapAt(f + 40, vk::Escape, 3);
          phase = kLeaving;
        }
        break;
      case kLeaving:
        if (Shows("Thanks for Playing")) {
          in.TapAt(f + 200, vk::Space, 3);
          phase = kDone;
        }
        break;
      case kDone: break;
    }
  };

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(phase, kDone);
  ASSERT_EQ(played.score, 4400);
  EXPECT_EQ(played.Level, 2);
  // The watched game showed a frame for every step of the recorded one, then its fall into the
  // hole, and ended on its score.
  EXPECT_EQ(banner_frames, LastGameReplay().steps + kFallLength);
  EXPECT_TRUE(saw_score_on_card);
  EXPECT_TRUE(back_after_escape);
  EXPECT_GT(fast_frames, 10);
  // Nothing was added or changed by watching.
  EXPECT_GT(entries_played, 0);
  EXPECT_EQ(name_entries, entries_played);
  ASSERT_EQ(Scoreboard.Highscores.size(), 1u);
  EXPECT_EQ(Scoreboard.Highscores.front()->Score, 4400);
  EXPECT_EQ(LastGame().world.score, played.score);
  EXPECT_EQ(LastGame().world.Level, played.Level);
  EXPECT_EQ(LastGame().world.endofgame, played.endofgame);
  EXPECT_EQ(GameMode(), mode_before);
  EXPECT_TRUE(HasReplay(*Scoreboard.Highscores.front()));
}

}  // namespace
