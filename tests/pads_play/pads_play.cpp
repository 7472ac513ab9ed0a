// A game walked with a pad through the real input back-end: SDL's virtual joysticks
// plugged in during play, pulled out while a direction is held, and plugged in again. The
// clock, drawing and sound are the headless back-end's, so the frames can be followed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/input_map.h"
#include "game/difficulty.h"
#include "game/level.h"
#include "game/play.h"
#include "main/reset.h"
#include "platform/headless/headless.h"
#include "platform/sdl/input.h"
#include "sdl/virtual_pad.h"
#include "state/app.h"
#include "state/settings.h"

namespace {

using platform::headless::HeadlessGraphics;
using sdl_test::VirtualPad;

struct GameOver {};  // thrown from a frame to end the game once the test has seen enough

class PadPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0)
        << SDL_GetError();
    char folder[] = "/tmp/vornic-pads-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    scratch_ = folder;
    ASSERT_EQ(chdir(folder), 0);
    ResetAllState();
    SetLevelOverviews(false);  // the pad walks from the game's first frames

    // The real input; a headless clock, window and sound around it.
    auto scripted = std::make_unique<platform::headless::HeadlessInput>();
    auto system = std::make_unique<platform::headless::HeadlessSystem>(scripted.get());
    auto graphics = std::make_unique<HeadlessGraphics>(scripted.get());
    auto input = std::make_unique<platform::sdl::SdlInput>(sdl_graphics_);
    auto* sys = system.get();
    auto audio = std::make_unique<platform::headless::HeadlessAudio>(
        [sys] { return sys->now_ms; }, std::vector<std::string>{"dummy"});
    scripted->frame_counter = &graphics->flips;
    scripted->clock = &system->now_ms;
    graphics_ = graphics.get();
    input_ = input.get();
    scripted_ = std::move(scripted);
    platform::Backend backend;
    backend.system = std::move(system);
    backend.graphics = std::move(graphics);
    backend.input = std::move(input);
    backend.audio = std::move(audio);
    platform::Install(std::move(backend));

    SetDefaultSettings();
    EnterGame(0);
    SetDrawBudgets(50000, 0, 0);
    graphics_->OpenDisplay(800, 600, 0, 60);
  }
  void TearDown() override {
    platform::Uninstall();
    SDL_Quit();
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
  }

  platform::sdl::SdlGraphics sdl_graphics_;  // never opens a window: the pointer's scale only
  std::unique_ptr<platform::headless::HeadlessInput> scripted_;
  HeadlessGraphics* graphics_ = nullptr;
  platform::sdl::SdlInput* input_ = nullptr;
  std::string scratch_;
};

// A direction from the figure's cell onto a standing tile, as the hat value that walks it.
Uint8 SafeDirection() {
  struct Way {
    int dx, dy;
    Uint8 hat;
  };
  for (const Way& w : {Way{1, 0, SDL_HAT_RIGHT}, Way{0, 1, SDL_HAT_DOWN}, Way{-1, 0, SDL_HAT_LEFT},
                       Way{0, -1, SDL_HAT_UP}}) {
    const LevelState& field = LastGame().world.field;
    const int x = field.px + w.dx, y = field.py + w.dy;
    if (InGrid(x, y) && field.At(x, y) > 1) return w.hat;
  }
  return SDL_HAT_CENTERED;
}

TEST_F(PadPlay, PluggedInWalkedPulledOutWhileHeldAndPluggedInAgain) {
  // Player 1 walks with the first pad's hat.
  SetControl(kSlotUp, JoyCode(1, joy::kHatUp));
  SetControl(kSlotDown, JoyCode(1, joy::kHatDown));
  SetControl(kSlotLeft, JoyCode(1, joy::kHatLeft));
  SetControl(kSlotRight, JoyCode(1, joy::kHatRight));

  std::unique_ptr<VirtualPad> pad;
  int start_x = 0, start_y = 0, after_first = -1, after_pull = -1, after_second = -1;
  auto moved = [&] {
    const LevelState& field = LastGame().world.field;
    return std::abs(field.px - start_x) + std::abs(field.py - start_y);
  };
  bool listed_while_in = false, listed_while_out = true;

  graphics_->on_flip = [&](int f) {
    input_->PollSystem();
    if (f == 20) {
      start_x = LastGame().world.field.px;
      start_y = LastGame().world.field.py;
      pad = std::make_unique<VirtualPad>("Play Pad", 0x4001);
      ASSERT_TRUE(pad->Attached());
    }
    if (f == 30) {
      listed_while_in = Sticks.StickIn[1] == 1 && Sticks.Stick[1] == "Play Pad";
      pad->Hat(SafeDirection());  // held from here on
    }
    if (f == 44) after_first = moved();  // the first step is done, the next not yet begun
    if (f == 46) pad->Detach();          // pulled out with the direction still held
    if (f == 110) {
      after_pull = moved();
      listed_while_out = Sticks.StickIn[1] == 1;
      pad = std::make_unique<VirtualPad>("Play Pad", 0x4001);
    }
    if (f == 120) pad->Hat(SafeDirection());
    if (f == 126) pad->Hat(SDL_HAT_CENTERED);
    if (f == 160) {
      after_second = moved();
      throw GameOver{};
    }
  };
  SetGameMode(kEasy);
  try {
    PlayGame();
  } catch (const GameOver&) {
  }
  EXPECT_TRUE(listed_while_in);
  EXPECT_EQ(after_first, 1);
  EXPECT_EQ(after_pull, 1) << "the figure walked on after the pad was pulled out";
  EXPECT_FALSE(listed_while_out);
  EXPECT_EQ(after_second, 2) << "the pad plugged in again did not walk";
}

}  // namespace
