// The frame hook: pacing and the frame-rate figure, the comment stack, the global keys.
#include "functions/frame.h"

#include <gtest/gtest.h>

#include "functions/comments.h"
#include "functions/display.h"
#include "functions/pause.h"
#include "main/shell.h"
#include "platform/keys.h"
#include "state/app.h"
#include "state/settings.h"
#include "support/fixture.h"

namespace {

using platform::headless::DrawCall;
using testing_support::HeadlessTest;
using testing_support::ReadText;

class FrameHook : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    SetDefaultSettings();
    platform::Gfx().OpenDisplay(800, 600, 0, 60);
    ResetFrame();
    StartFrameClock();
  }
  std::vector<DrawCall> RectsOfLastFrame() {
    std::vector<DrawCall> rects;
    for (const auto& c : hl.graphics->LastFrame())
      if (c.kind == DrawCall::kRect) rects.push_back(c);
    return rects;
  }
};

TEST_F(FrameHook, PacesByAtLeastFifteenMillisecondsAndSmoothsTheRate) {
  std::vector<int> rates;
  for (int i = 0; i < 12; ++i) {
    const int64_t before = hl.system->now_ms;
    fps(Pointer::kShown);
    EXPECT_GE(hl.system->now_ms - before, 15);
    rates.push_back(Frame.FramesPerSec);
  }
  EXPECT_EQ(rates, (std::vector<int>{22, 36, 46, 52, 56, 59, 61, 62, 63, 64, 64, 64}));

  // Frames of 16 ms (a scene that takes 15) settle at 60 from a fresh start.
  ResetFrame();
  StartFrameClock();
  for (int i = 0; i < 30; ++i) {
    hl.system->now_ms += 15;
    fps(Pointer::kShown);
  }
  EXPECT_EQ(Frame.FramesPerSec, 60);
}

// Showing a frame takes time of its own on some engines; the wait leaves room for as much
// as the recent flips took at least, so frames still come every 15 ms.
TEST_F(FrameHook, LeavesRoomForTheTimeShowingAFrameTakes) {
  auto flips_take = [&](int ms) { hl.graphics->on_flip = [this, ms](int) { hl.system->now_ms += ms; }; };
  auto next_frame = [&] {
    const int64_t before = Frame.LastShownUs;
    fps(Pointer::kShown);
    return (Frame.LastShownUs - before) / 1000;
  };
  flips_take(4);
  fps(Pointer::kShown);  // the first flip measured
  for (int i = 0; i < 20; ++i) EXPECT_EQ(next_frame(), 15) << "frame " << i;

  // A quicker flip shortens its own frame by the difference; the next ones are 15 again.
  flips_take(1);
  EXPECT_EQ(next_frame(), 15 - 3);
  EXPECT_EQ(next_frame(), 15);
  // A slower one lengthens frames until the quick flips have left the last sixteen.
  flips_take(6);
  std::vector<int64_t> frames;
  for (int i = 0; i < 18; ++i) frames.push_back(next_frame());
  EXPECT_EQ(frames.front(), 15 + 5);
  EXPECT_EQ(frames.back(), 15);

  // In slow-system mode the frame that is not shown gets no room: two frames still take 30.
  SetOption(kOptSlowSystem, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(next_frame() + next_frame(), 30) << "pair " << i;
}

TEST_F(FrameHook, CommentsStackUpwardAndVanishAfterThreeSeconds) {
  AddComment("one", 1);
  AddComment("two", 1);
  AddComment("three", 1);
  fps(Pointer::kHidden);
  auto rects = RectsOfLastFrame();
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].y, Display.JScrh - 16);
  EXPECT_EQ(rects[1].y, Display.JScrh - 30);
  EXPECT_EQ(rects[2].y, Display.JScrh - 44);
  EXPECT_EQ(rects[0].state.g, 255);  // yellow while fresh
  for (int i = 0; i < 59; ++i) fps(Pointer::kHidden);
  EXPECT_EQ(RectsOfLastFrame()[0].state.g, 0);  // black from the 60th frame
  AddComment("four", 1);
  for (int i = 0; i < 119; ++i) fps(Pointer::kHidden);
  ASSERT_EQ(Comments.comments.size(), 4u);  // the first three have shown 179 frames
  fps(Pointer::kHidden);
  ASSERT_EQ(Comments.comments.size(), 1u);
  fps(Pointer::kHidden);
  EXPECT_EQ(RectsOfLastFrame()[0].y, Display.JScrh - 16);  // "four" moved down into place
}

TEST_F(FrameHook, TabTogglesTheOptionsAndSavesTheSetupFile) {
  hl.input->SetKey(vk::Tab, true);
  fps(Pointer::kHidden);
  EXPECT_EQ(Frame.OptionScreen, 1);
  EXPECT_NE(ReadText(scratch + "Setup.ini").find("[Controls]"), std::string::npos);
  fps(Pointer::kHidden);
  EXPECT_EQ(Frame.OptionScreen, 1);  // held: counted once
}

TEST_F(FrameHook, F12TogglesTheDebugOverlay) {
  ShowDebugOverlay(false);
  fps(Pointer::kHidden);
  EXPECT_FALSE(hl.graphics->LastFrameHasText("Hit F12 to remove this"));
  hl.input->SetKey(vk::F12, true);
  fps(Pointer::kHidden);
  EXPECT_TRUE(hl.graphics->LastFrameHasText("Hit F12 to remove this"));
  EXPECT_TRUE(hl.graphics->LastFrameHasText("Drawn Images : 0/0"));
}

TEST_F(FrameHook, SlowSystemModeShowsEverySecondFrameAndDefersF11) {
  SetOption(kOptSlowSystem, 1);
  AlternateFrame();  // the next frame is skipped
  const int flips = hl.graphics->flips;
  hl.input->SetKey(vk::F11, true);
  fps(Pointer::kHidden);
  EXPECT_EQ(hl.graphics->flips, flips);
  EXPECT_TRUE(Comments.comments.empty());  // F11 waits for a shown frame
  fps(Pointer::kHidden);
  EXPECT_EQ(hl.graphics->flips, flips + 2);  // the screenshot notice, then the frame
  EXPECT_EQ(Comments.comments.size(), 1u);
}

TEST_F(FrameHook, EscapeInAGamePausesAndKeepsThePauseOutOfTheGameTime) {
  EnterGame(5000);
  hl.input->SetKey(vk::Escape, true);
  // Release Escape, then press it again ten seconds later: Continue is selected.
  hl.input->AtMillisecond(hl.system->now_ms + 100, [](auto& in) { in.SetKey(vk::Escape, false); });
  const int64_t back_at = hl.system->now_ms + 10000;
  hl.input->AtMillisecond(back_at, [](auto& in) { in.SetKey(vk::Escape, true); });
  hl.input->AtMillisecond(back_at + 200, [](auto& in) { in.SetKey(vk::Escape, false); });
  const int64_t before = hl.system->now_ms;
  EXPECT_EQ(fps(Pointer::kHidden), 1);
  EXPECT_EQ(App.InGame, GamePhase::kPlaying);
  const int64_t paused = hl.system->now_ms - before;
  EXPECT_GE(paused, 10000);
  EXPECT_NEAR(static_cast<double>(App.GameStart - 5000), static_cast<double>(paused), 20);
}

TEST_F(FrameHook, EscapeOnTheTitleScreenIsLeftToIt) {
  LeaveGame();
  hl.input->SetKey(vk::Escape, true);
  EXPECT_EQ(fps(Pointer::kHidden), 0);
  EXPECT_EQ(hl.graphics->flips, 1);
}

// With Quit highlighted, a picking key quits; Escape always goes back to the game.
TEST_F(FrameHook, PauseMenuQuitsWithTheQuitItemAndEscapeResumes) {
  const struct {
    int key;
    int result;
  } cases[] = {{vk::Space, kPauseQuit},
               {vk::Z, kPauseQuit},
               {vk::Return, kPauseQuit},
               {vk::Escape, kPauseContinue}};
  for (const auto& c : cases) {
    EnterGame(hl.system->now_ms);
    hl.input->SetKey(vk::Escape, true);
    const int64_t t = hl.system->now_ms;
    const int key = c.key;
    hl.input->AtMillisecond(t + 50, [](auto& in) { in.SetKey(vk::Escape, false); });
    hl.input->AtMillisecond(t + 500, [](auto& in) { in.SetKey(vk::Down, true); });  // Down: Quit
    hl.input->AtMillisecond(t + 600, [](auto& in) { in.SetKey(vk::Down, false); });
    hl.input->AtMillisecond(t + 900, [key](auto& in) { in.SetKey(key, true); });
    hl.input->AtMillisecond(t + 1000, [key](auto& in) { in.SetKey(key, false); });
    EXPECT_EQ(fps(Pointer::kHidden), c.result) << c.key;
    hl.input->SetKey(key, false);
    LeaveGame();
  }
}

TEST_F(FrameHook, AltF4EndsTheRunThroughTheClosingScreen) {
  hl.input->SetKey(vk::F4, true);
  hl.input->SetKey(vk::RightAlt, true);
  // Released on the closing screen, then a new press ends it.
  const int64_t t = hl.system->now_ms;
  hl.input->AtMillisecond(t + 300, [](auto& in) {
    in.SetKey(vk::F4, false);
    in.SetKey(vk::RightAlt, false);
  });
  hl.input->AtMillisecond(t + 3000,
                          [](auto& in) { in.SetMouseButton(platform::kMouseLeft, true); });
  int code = -1;
  try {
    fps(Pointer::kHidden);
  } catch (const platform::ExitRequest& exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_GE(hl.system->now_ms - t, 3000);
}

TEST(ScreenshotNames, UnsafeCharactersAreRemoved) {
  EXPECT_EQ(SFW("a:b/c.d"), "abcd");
  EXPECT_EQ(SFW("#',`.\\/:|*?\""), "");
  EXPECT_EQ(SFW("Vornic Game (Screenshot_05 Mar 2010_18:30:07)"),
            "Vornic Game (Screenshot_05 Mar 2010_183007)");
}

}  // namespace
