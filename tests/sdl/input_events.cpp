// SDL events become key states, key hits, typed characters, mouse buttons and the close
// request; key positions become the game's key codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/keys.h"
#include "platform/sdl/keymap.h"
#include "sdl/shared_backend.h"

namespace {

SDL_Event Key(Uint32 type, SDL_Scancode scancode, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = scancode;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

SDL_Event Button(Uint32 type, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  return e;
}

class InputEvents : public ::testing::Test {
 protected:
  platform::sdl::SdlGraphics graphics_;
  platform::sdl::SdlInput input_{graphics_};
};

TEST_F(InputEvents, AHeldKeyStaysDownAcrossPollsUntilReleased) {
  input_.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
  input_.PollSystem();
  EXPECT_TRUE(input_.KeyDown(vk::Left));
  input_.PollSystem();
  EXPECT_TRUE(input_.KeyDown(vk::Left));
  input_.HandleEvent(Key(SDL_KEYUP, SDL_SCANCODE_LEFT));
  EXPECT_FALSE(input_.KeyDown(vk::Left)) << "a press already read ends with its release";
}

// Frames as the game runs them, through the real event queue: the frame's logic reads the
// keys, then the frame hook's pacing wait polls every millisecond, then Flip shows the frame
// and polls once more. A tap lands inside the wait.
class QuickTaps : public ::testing::Test {
 protected:
  void SetUp() override {
    in_.FlushKeys();
    in_.PollSystem();
  }
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // The pacing wait with a tap of `scancode` (or of mouse button `button`) in its middle,
  // then the flip.
  void WaitAndFlip(SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN, Uint8 button = 0) {
    for (int poll = 0; poll < 12; ++poll) {
      if (poll == 3 && scancode != SDL_SCANCODE_UNKNOWN) Push(Key(SDL_KEYDOWN, scancode));
      if (poll == 4 && scancode != SDL_SCANCODE_UNKNOWN) Push(Key(SDL_KEYUP, scancode));
      if (poll == 3 && button != 0) Push(Button(SDL_MOUSEBUTTONDOWN, button));
      if (poll == 4 && button != 0) Push(Button(SDL_MOUSEBUTTONUP, button));
      sdl_test::SharedBackend().system->Delay(0);
    }
    sdl_test::SharedGraphics().Flip(0);
  }
  platform::sdl::SdlInput& in_ = sdl_test::SharedInput();
};

TEST_F(QuickTaps, ATapInsideThePacingWaitIsHeldForTheNextFramesReads) {
  WaitAndFlip(SDL_SCANCODE_UP);
  EXPECT_TRUE(in_.KeyDown(vk::Up));
  EXPECT_TRUE(in_.KeyDown(vk::Up)) << "every read of the next frame sees it";
  EXPECT_EQ(in_.KeyHit(vk::Up), 1);
  WaitAndFlip();
  EXPECT_FALSE(in_.KeyDown(vk::Up)) << "and only that frame";

  WaitAndFlip(SDL_SCANCODE_UNKNOWN, SDL_BUTTON_LEFT);
  EXPECT_TRUE(in_.MouseDown(platform::kMouseLeft));
  WaitAndFlip();
  EXPECT_FALSE(in_.MouseDown(platform::kMouseLeft));
}

TEST_F(QuickTaps, AnUnreadTapEndsWithTheFrameAfterIt) {
  WaitAndFlip(SDL_SCANCODE_LEFT);
  WaitAndFlip();  // a screen that doesn't read Left
  EXPECT_FALSE(in_.KeyDown(vk::Left)) << "a later screen must not act on an old tap";
}

TEST_F(QuickTaps, AWaitForReleaseEndsWithoutAFlip) {
  WaitAndFlip(SDL_SCANCODE_ESCAPE);
  int polls = 0;
  while (in_.KeyDown(vk::Escape) && polls < 100) {
    sdl_test::SharedBackend().system->Delay(0);
    ++polls;
  }
  EXPECT_EQ(polls, 1);
}

// Apply in the options panel makes the window anew; a button or key let go meanwhile sends
// its release to no window of ours. Afterwards what is up must read as up, or name entry,
// which waits for mouse button 1 to go up, waits for good.
TEST(DisplayChange, ReleasesLostWhileTheWindowWasMadeAnewStillEndTheHolds) {
  if (!sdl_test::HaveDisplay()) GTEST_SKIP() << "no display to open";
  auto& g = sdl_test::SharedGraphics();
  auto& in = sdl_test::SharedInput();
  auto& sys = *sdl_test::SharedBackend().system;
  ASSERT_TRUE(g.OpenDisplay(800, 600, 0, 60)) << SDL_GetError();
  sys.Delay(20);
  for (SDL_Event e :
       {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), Key(SDL_KEYDOWN, SDL_SCANCODE_Z)}) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  for (int i = 0; i < 30; ++i) sys.Delay(1);
  EXPECT_TRUE(in.MouseDown(platform::kMouseLeft)) << "held with no release: still held";
  EXPECT_TRUE(in.KeyDown(vk::Z));

  ASSERT_TRUE(g.OpenDisplay(640, 480, 0, 60)) << SDL_GetError();
  for (int i = 0; i < 30; ++i) sys.Delay(1);
  EXPECT_FALSE(in.MouseDown(platform::kMouseLeft)) << "the button is up on the display";
  EXPECT_FALSE(in.KeyDown(vk::Z)) << "the key is up on the keyboard";
  g.EndGraphics();
}

// The same with a real button on the X server (xdotool): held while the window is made anew,
// it still reads as held; let go with the pointer outside the new window, where the release
// reaches no window of ours, it reads as up.
TEST(DisplayChange, ARealButtonLetGoOutsideTheNewWindowReadsUp) {
  if (!sdl_test::HaveDisplay()) GTEST_SKIP() << "no display to open";
  if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";
  auto& g = sdl_test::SharedGraphics();
  auto& in = sdl_test::SharedInput();
  auto& sys = *sdl_test::SharedBackend().system;
  auto poll_for = [&sys](int ms) {
    for (int i = 0; i < ms; ++i) sys.Delay(1);
  };
  ASSERT_TRUE(g.OpenDisplay(800, 600, 0, 60)) << SDL_GetError();
  poll_for(200);
  int x = 0, y = 0;
  SDL_GetWindowPosition(g.Window(), &x, &y);
  const std::string inside = std::to_string(x + 400) + " " + std::to_string(y + 300);
  ASSERT_EQ(std::system(("xdotool mousemove " + inside + " mousedown 1").c_str()), 0);
  for (int i = 0; i < 200 && !in.MouseDown(platform::kMouseLeft); ++i) poll_for(10);
  ASSERT_TRUE(in.MouseDown(platform::kMouseLeft)) << "the press reached the window";

  ASSERT_EQ(std::system("xdotool mousemove 2 2"), 0);  // where the new window will not be
  ASSERT_TRUE(g.OpenDisplay(640, 480, 0, 60)) << SDL_GetError();
  poll_for(100);
  EXPECT_TRUE(in.MouseDown(platform::kMouseLeft)) << "still held on the display";
  ASSERT_EQ(std::system("xdotool mouseup 1"), 0);
  poll_for(100);
  EXPECT_FALSE(in.MouseDown(platform::kMouseLeft)) << "let go outside the window";
  g.EndGraphics();
}

TEST_F(InputEvents, KeyHitCountsPressesSinceTheLastAsk) {
  for (int i = 0; i < 2; ++i) {
    input_.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_TAB));
    input_.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_TAB, true));  // auto-repeat: no press
    input_.HandleEvent(Key(SDL_KEYUP, SDL_SCANCODE_TAB));
  }
  EXPECT_EQ(input_.KeyHit(vk::Tab), 2);
  EXPECT_EQ(input_.KeyHit(vk::Tab), 0);
  input_.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_F11));
  input_.FlushKeys();
  EXPECT_EQ(input_.KeyHit(vk::F11), 0);
  EXPECT_EQ(input_.KeyHit(-1), 0);
  EXPECT_FALSE(input_.KeyDown(vk::Last + 1));  // past the keys
}

TEST_F(InputEvents, TypedCharactersAreLatin1WithBackspaceAndReturn) {
  input_.HandleEvent(Text("a\xC3\xA9\xE2\x82\xAC!"));  // a, e acute, euro sign, !
  input_.HandleEvent(Text("\xFF\x80z"));               // malformed bytes, then z
  input_.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE));
  input_.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, true));
  input_.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN));
  std::vector<int> typed;
  while (int c = input_.GetChar()) typed.push_back(c);
  EXPECT_EQ(typed, (std::vector<int>{'a', 0xE9, '!', 'z', 8, 8, 13}));

  input_.HandleEvent(Text("q"));
  input_.FlushKeys();
  EXPECT_EQ(input_.GetChar(), 0);
}

TEST_F(InputEvents, MouseButtonsInTheGamesOrder) {
  input_.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
  input_.HandleEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT));
  input_.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE));
  EXPECT_TRUE(input_.MouseDown(platform::kMouseRight));
  EXPECT_TRUE(input_.MouseDown(platform::kMouseMiddle));
  EXPECT_FALSE(input_.MouseDown(platform::kMouseLeft));
  EXPECT_EQ(input_.MouseHit(platform::kMouseRight), 1);
  EXPECT_EQ(input_.MouseHit(platform::kMouseRight), 0);
  input_.PollSystem();
  EXPECT_FALSE(input_.MouseDown(platform::kMouseRight));
  EXPECT_TRUE(input_.MouseDown(platform::kMouseMiddle));
}

TEST_F(InputEvents, CloseRequestSticks) {
  EXPECT_FALSE(input_.AppTerminate());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  input_.HandleEvent(quit);
  input_.PollSystem();
  EXPECT_TRUE(input_.AppTerminate());
}

TEST_F(InputEvents, NoJoystickReadsAsNothing) {
  EXPECT_EQ(input_.JoyName(7), "");
  EXPECT_EQ(input_.JoyButtonMask(7), 0);
  EXPECT_EQ(input_.JoyAxis(7, platform::kAxisX), 0);
  EXPECT_EQ(input_.JoyHat(7), -1);
  EXPECT_FALSE(input_.JoyDown(0, 7));
}

TEST(KeyMap, PositionsBecomeWindowsKeyCodes) {
  struct Case {
    SDL_Scancode scancode;
    int code;
  } cases[] = {
      {SDL_SCANCODE_A, 65},         {SDL_SCANCODE_Z, 90},          {SDL_SCANCODE_0, 48},
      {SDL_SCANCODE_1, 49},         {SDL_SCANCODE_9, 57},          {SDL_SCANCODE_F1, 112},
      {SDL_SCANCODE_F4, 115},       {SDL_SCANCODE_F12, 123},       {SDL_SCANCODE_ESCAPE, 27},
      {SDL_SCANCODE_TAB, 9},        {SDL_SCANCODE_RETURN, 13},     {SDL_SCANCODE_SPACE, 32},
      {SDL_SCANCODE_BACKSPACE, 8},  {SDL_SCANCODE_LEFT, 37},       {SDL_SCANCODE_UP, 38},
      {SDL_SCANCODE_RIGHT, 39},     {SDL_SCANCODE_DOWN, 40},       {SDL_SCANCODE_KP_0, 96},
      {SDL_SCANCODE_KP_1, 97},      {SDL_SCANCODE_KP_9, 105},      {SDL_SCANCODE_KP_DIVIDE, 111},
      {SDL_SCANCODE_LSHIFT, 160},   {SDL_SCANCODE_RSHIFT, 161},    {SDL_SCANCODE_LCTRL, 162},
      {SDL_SCANCODE_RCTRL, 163},    {SDL_SCANCODE_LALT, 164},      {SDL_SCANCODE_RALT, 165},
      {SDL_SCANCODE_GRAVE, 223},    {SDL_SCANCODE_APOSTROPHE, 192}, {SDL_SCANCODE_NONUSHASH, 222},
      {SDL_SCANCODE_NONUSBACKSLASH, 226}, {SDL_SCANCODE_SEMICOLON, 186}, {SDL_SCANCODE_MINUS, 189},
      {SDL_SCANCODE_EQUALS, 187},   {SDL_SCANCODE_SLASH, 191},     {SDL_SCANCODE_PAUSE, 19},
      {SDL_SCANCODE_UNKNOWN, 0},    {SDL_SCANCODE_AC_BACK, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::sdl::KeyCodeFor(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
  }
}

}  // namespace
