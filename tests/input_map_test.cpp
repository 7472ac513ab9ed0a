// Controls by code and slot: keys, joystick axes, hats and buttons, and their names.
#include "functions/input_map.h"

#include <gtest/gtest.h>

#include "functions/frame.h"
#include "platform/keys.h"
#include "state/settings.h"
#include "support/fixture.h"

namespace {

using platform::headless::HeadlessInput;
using testing_support::HeadlessTest;

// Each test puts raw keys, axes, hats or buttons into the headless input and checks what the
// control functions make of them. The default settings are loaded after the base set-up, so slots
// start from the default bindings, where player 2 has none for the action slot.
class Controls : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    SetDefaultSettings();
  }
  // One joystick whose Y axis rests at 0.05 and which has a hat.
  HeadlessInput::Joystick& AttachPad() {
    HeadlessInput::Joystick pad;
    // The resting value must be in place before EnumerateJoysticks runs, because later readings
    // are judged against what it found then.
    pad.axes[platform::kAxisY] = 0.05f;
    pad.button_mask = 0x3ff;
    hl.input->joysticks.push_back(pad);
    EnumerateJoysticks();
    // The list holds a copy of the local pad, so tests must move this one. Adding another joystick
    // could leave the reference dangling.
    return hl.input->joysticks.back();
  }
};

TEST_F(Controls, SlotsReadTheirKeys) {
  EXPECT_EQ(PlayKey(kSlotAction, 1), 0);
  hl.input->SetKey(vk::Z, true);
  EXPECT_EQ(PlayKey(kSlotAction, 1), 1);
  EXPECT_EQ(PlayKey(kSlotAction, 2), 0);  // player 2 has no binding
  SetControl(kSlotsPerPlayer + kSlotAction, vk::Z);
  EXPECT_EQ(PlayKey(kSlotAction, 2), 1);
  EXPECT_EQ(PlayKey(kSlotAction, 9), 0);  // beyond the table
  for (int code : {0, 5, 9, 255, 256, 299}) {
    hl.input->SetKey(code, true);
    EXPECT_EQ(key(code), 0) << code;
  }
}

TEST_F(Controls, QuickTapReadsAsHeldUntilTheNextPoll) {
  hl.input->TapAt(0, vk::X, 0);
  hl.input->PollSystem();
  EXPECT_EQ(key(vk::X), 1);
  // Reading the key state first does not use up the counted press.
  EXPECT_EQ(hl.input->KeyHit(vk::X), 1);
  hl.input->PollSystem();
  EXPECT_EQ(key(vk::X), 0);
}

TEST_F(Controls, AxesCountAgainstTheirRestValues) {
  auto& pad = AttachPad();
  struct Case {
    float y;
    int up, down;
  };
  // Deflection is measured from the rest value 0.05: -0.24 is 0.29 away and does not count, -0.26
  // is 0.31 away and does. Upwards, 0.34 and 0.36 lie at the same distances.
  const Case cases[] = {
      {0.05f, 0, 0}, {-0.24f, 0, 0}, {-0.26f, 1, 0}, {0.34f, 0, 0}, {0.36f, 0, 1}};
  for (const auto& c : cases) {
    pad.axes[platform::kAxisY] = c.y;
    EXPECT_EQ(key(JoyCode(1, joy::kYLow)), c.up) << c.y;
    EXPECT_EQ(key(JoyCode(1, joy::kYHigh)), c.down) << c.y;
  }
  pad.axes[platform::kAxisR] = 0.9f;
  EXPECT_EQ(key(JoyCode(1, joy::kRHigh)), 1);
  EXPECT_EQ(key(JoyCode(2, joy::kRHigh)), 0);  // joystick 2 is not attached
  EXPECT_EQ(key(JoyCode(6, joy::kRHigh)), 0);  // there is no joystick 6
}

TEST_F(Controls, HatRangesOverlapOnDiagonals) {
  auto& pad = AttachPad();
  struct Case {
    float hat;
    int up, right, down, left;
  };
  // The hat is a fraction of a clockwise turn from up, with -1 for centred. 0.125 lies halfway
  // between up and right, so both count; 0.875 shows that up also reaches back across the wrap at
  // 1.
  const Case cases[] = {{-1, 0, 0, 0, 0},    {0, 1, 0, 0, 0},    {0.125f, 1, 1, 0, 0},
                        {0.25f, 0, 1, 0, 0}, {0.5f, 0, 0, 1, 0}, {0.75f, 0, 0, 0, 1},
                        {0.875f, 1, 0, 0, 1}};
  for (const auto& c : cases) {
    pad.hat = c.hat;
    EXPECT_EQ(key(JoyCode(1, joy::kHatUp)), c.up) << c.hat;
    EXPECT_EQ(key(JoyCode(1, joy::kHatRight)), c.right) << c.hat;
    EXPECT_EQ(key(JoyCode(1, joy::kHatDown)), c.down) << c.hat;
    EXPECT_EQ(key(JoyCode(1, joy::kHatLeft)), c.left) << c.hat;
  }
}

TEST_F(Controls, HatCountsOnlyWhenOneWasFoundAtStartUp) {
  HeadlessInput::Joystick pad;
  pad.hat = 0.25f;  // not centred at start-up: no hat
  hl.input->joysticks.push_back(pad);
  EnumerateJoysticks();
  EXPECT_EQ(Sticks.StickHat[1], 0);
  EXPECT_EQ(key(JoyCode(1, joy::kHatRight)), 0);
}

TEST_F(Controls, GetKeyCapturesWhatIsPressed) {
  auto& pad = AttachPad();
  EXPECT_EQ(GetKey(), 0);
  hl.input->SetKey(vk::A, true);
  hl.input->SetKey(vk::Left, true);
  // With A (65) and Left (37) both held, the lower code is returned.
  EXPECT_EQ(GetKey(), 37);
  hl.input->SetKey(vk::F12, true);
  // A and Left are still down here, so F12 blocks the whole capture, not just itself.
  EXPECT_EQ(GetKey(), 0);  // F12 stays with the debug overlay
  for (int code : {vk::A, vk::Left, vk::F12}) hl.input->SetKey(code, false);
  // The poll lets the released keys go, so that only the joystick is left to capture.
  hl.input->PollSystem();
  pad.hat = 0.125f;
  EXPECT_EQ(GetKey(), 0);  // diagonals are not captured
  pad.hat = 0.5f;
  EXPECT_EQ(GetKey(), JoyCode(1, joy::kHatDown));
  pad.hat = -1;
  pad.buttons = 1 << 4;
  EXPECT_EQ(GetKey(), JoyCode(1, joy::kButton0 + 4));
  pad.axes[platform::kAxisX] = -0.9f;
  // Button 4 is still held, so an axis takes precedence over a button.
  EXPECT_EQ(GetKey(), JoyCode(1, joy::kXLow));
}

TEST_F(Controls, KeyNames) {
  const std::pair<int, const char*> cases[] = {
      {vk::Return, "Return"},
      {0, "Pause"},
      {vk::Pause, "Pause"},
      {vk::Up, "Up"},
      {vk::A, "A"},
      {vk::Z, "Z"},
      {vk::Digit0, "0"},
      {vk::Numpad0, "0"},
      {vk::Numpad9, "9"},
      {vk::F1, "F1"},
      {vk::F12, "F12"},
      {vk::IntlBackslash, "\\"},
      {vk::Backslash, "\\"},
      {vk::Apostrophe, "'"},
      {vk::Hash, "#"},
      {vk::Grave, "`"},
      {vk::VolumeUp, "Volume Up"},
      {10, "R-"},  // no key has this code: it falls to the joystick names
      {JoyCode(1, joy::kYHigh), "Y+"},
      {JoyCode(1, joy::kButton0 + 3), "3"},
      {JoyCode(1, 15), "-15"},  // a control number that names nothing
      {JoyCode(1, joy::kHatUp), "Up"},
      {JoyCode(2, joy::kHatLeft), "Left"},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(KeyName(code), name) << code;
}

TEST_F(Controls, MouseAreasAreStrict) {
  auto point = [&](int x, int y) {
    hl.input->MoveMouse(static_cast<float>(x), static_cast<float>(y));
    TrackPointer();
  };
  for (auto [x, want] : {std::pair{10, 0}, {11, 1}, {29, 1}, {30, 0}}) {
    point(x, 15);
    EXPECT_EQ(Mousein(10, 10, 20, 20), want) << x;
  }
  point(11, 15);
  point(40, 40);
  EXPECT_EQ(Mousein(10, 10, 20, 20), 0);
  EXPECT_EQ(MouseWasin(10, 10, 20, 20), 1);
}

}  // namespace
