// Pads plugged in and pulled out, named in the standard layout, their mapping file, and a
// whole run played with a pad alone: title screen, pause menu, name entry, options panel.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "asset_fixture.h"
#include "functions/account.h"
#include "functions/display.h"
#include "functions/frame.h"
#include "functions/input_map.h"
#include "functions/options_panel.h"
#include "functions/pad_menu.h"
#include "functions/score_tables.h"
#include "game/difficulty.h"
#include "game/play.h"
#include "main/shell.h"
#include "platform/common/pad_mappings.h"
#include "platform/keys.h"
#include "state/app.h"
#include "state/settings.h"
#include "support/fixture.h"

namespace {

using platform::headless::HeadlessInput;
using testing_support::ReadText;

// A pad in the standard layout at rest.
HeadlessInput::Joystick StandardPad(const std::string& name = "Known Pad") {
  HeadlessInput::Joystick pad;
  pad.name = name;
  pad.standard = true;
  pad.button_mask = (1 << platform::kPadButtons) - 1;
  return pad;
}

constexpr int Bit(int button) { return 1 << button; }

class Pads : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    SetDefaultSettings();
  }
};

TEST_F(Pads, APadComesAndGoesAndGetsItsBindingBack) {
  SetControl(kSlotRight, JoyCode(2, joy::kHatRight));
  EnumerateJoysticks();
  EXPECT_EQ(Sticks.StickCount, 0);

  hl.input->Plug(1, StandardPad("Second"));  // port 0 stays empty
  SyncJoysticks();
  EXPECT_EQ(Sticks.StickCount, 2);
  EXPECT_EQ(Sticks.StickIn[1], 0);
  EXPECT_EQ(Sticks.Stick[2], "Second");
  EXPECT_EQ(Sticks.StickHat[2], 1);
  hl.input->joysticks[1].hat = 0.25f;
  EXPECT_EQ(PlayKey(kSlotRight, 1), 1);

  // Pulled out with the d-pad held: nothing reads as held, and the hat's last reading is
  // not the rest value of a pad that comes next.
  hl.input->Unplug(1);
  SyncJoysticks();
  EXPECT_EQ(Sticks.StickCount, 0);
  EXPECT_EQ(Sticks.StickIn[2], 0);
  EXPECT_EQ(PlayKey(kSlotRight, 1), 0);
  EXPECT_EQ(GetKey(), 0);

  HeadlessInput::Joystick back = StandardPad("Second");
  back.hat = 0.25f;  // still held as it comes back: no hat is taken for it ...
  hl.input->Plug(1, back);
  SyncJoysticks();
  EXPECT_EQ(PlayKey(kSlotRight, 1), 0);
  hl.input->Plug(1, StandardPad("Second"));  // ... until it arrives at rest
  SyncJoysticks();
  hl.input->joysticks[1].hat = 0.25f;
  EXPECT_EQ(PlayKey(kSlotRight, 1), 1);
}

TEST_F(Pads, KnownPadsNameTheirControlsRawOnesByNumber) {
  hl.input->Plug(0, StandardPad());
  HeadlessInput::Joystick raw;
  hl.input->Plug(1, raw);
  EnumerateJoysticks();
  struct Case {
    int code;
    const char* name;
  };
  const Case cases[] = {
      {JoyCode(1, joy::kButton0 + platform::kPadSouth), "A"},
      {JoyCode(1, joy::kButton0 + platform::kPadEast), "B"},
      {JoyCode(1, joy::kButton0 + platform::kPadStart), "Start"},
      {JoyCode(1, joy::kButton0 + platform::kPadLeftShoulder), "LB"},
      {JoyCode(1, joy::kYLow), "LS Up"},
      {JoyCode(1, joy::kRHigh), "RS Down"},
      {JoyCode(1, joy::kUHigh), "LT"},
      {JoyCode(1, joy::kULow), "U-"},  // a trigger never goes below its rest
      {JoyCode(1, joy::kHatLeft), "Left"},
      {JoyCode(2, joy::kButton0 + platform::kPadSouth), "0"},
      {JoyCode(2, joy::kYLow), "Y-"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyName(c.code), c.name) << c.code;
  // A known pad keeps its names while it is out, for the bindings the panel shows.
  hl.input->Unplug(0);
  SyncJoysticks();
  EXPECT_EQ(KeyName(JoyCode(1, joy::kButton0)), "A");
}

TEST_F(Pads, MappingFileBesideTheSetupFileIsGivenToThePlatform) {
  LoadPadMappings();  // no file: nothing
  EXPECT_TRUE(hl.input->mappings.empty());
  std::ofstream(scratch + "gamecontrollerdb.txt")
      << "# mine\n"
         "03000000aa,Pad One,a:b1,platform:Linux,\r\n"
         "03000000bb,Pad Two,a:b0,platform:Windows,\n"
         "03000000cc,Pad Three,a:b2,platform:LINUX,\n";
  OpenDebugLog();
  LoadPadMappings();
  EXPECT_EQ(hl.input->mappings, (std::vector<std::string>{"03000000aa,Pad One,a:b1,platform:Linux,",
                                                         "03000000cc,Pad Three,a:b2,platform:LINUX,"}));
  CloseDebugLog();
  EXPECT_NE(ReadText(scratch + "Debug.txt").find("Pad mappings taken from gamecontrollerdb.txt : 2"),
            std::string::npos);
}

TEST(PadMappingLines, KeepsThisSystemsLinesWithinBounds) {
  const std::string ok = "0300,Pad,a:b0,platform:Linux,";
  struct Case {
    std::string text;
    size_t lines;
  };
  const Case cases[] = {
      {"", 0},
      {ok, 1},
      {ok + "\r\n" + ok + "\n", 2},
      {"#" + ok, 0},
      {"0300,Pad,a:b0,platform:Linux", 0},  // the field never ends
      {"0300,Pad,a:b0,platform:Linuxish,", 0},
      {"0300,Pad,a:b0,", 0},
      {ok + std::string(platform::kMaxPadMappingLine, 'x'), 0},
      {ok + std::string(1, '\0') + "x", 0},
      {std::string(100000, '\n') + ok, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::PadMappingLines(c.text, "Linux").size(), c.lines) << c.text.substr(0, 40);

  std::string many;
  for (size_t i = 0; i < platform::kMaxPadMappings + 10; ++i) many += ok + "\n";
  EXPECT_EQ(platform::PadMappingLines(many, "Linux").size(), platform::kMaxPadMappings);
}

// The options panel with a pad alone: Back opens it, the d-pad moves the focus, the south
// button picks, a binding waits for its new control, the east button closes the panel.
class PadPanel : public asset_fixture::GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    asset_fixture::WriteAssets(files, {});
    SetDefaultSettings();
    SetAuxDrivers({"dummy"});
    SlowFrames(100);
    ChangeRes();
    hl.input->Plug(0, StandardPad());
  }
  HeadlessInput::Joystick& Pad() { return hl.input->joysticks[0]; }
  // One frame as the frame hook runs it for the panel.
  void Step() {
    SyncJoysticks();
    ReadPadMenu();
    if (PadPressed(PadMenu::kPanel))
      Frame.OptionScreen == 1 ? CloseOptionScreen() : OpenOptionScreen();
    Option();
    hl.graphics->Flip(0);
  }
  // Holds a button (or the d-pad at `hat`) for a frame, then lets go for a frame.
  void Tap(int button, float hat = -1) {
    Pad().buttons = button < 0 ? 0 : Bit(button);
    Pad().hat = hat;
    Step();
    Pad().buttons = 0;
    Pad().hat = -1;
    Step();
  }
};

TEST_F(PadPanel, ThePadOpensMovesPicksBindsAndCloses) {
  Tap(platform::kPadBack);
  for (int i = 0; i < 12; ++i) Step();
  ASSERT_EQ(OptionsPanel.optin, 20);

  Tap(-1, 0.5f);  // the first press only brings the focus, to "Windowed"
  ASSERT_EQ(OptionsPanel.focus, 0);
  const int windowed = Settings.Options[kOptFullScreen];
  Tap(platform::kPadSouth);
  EXPECT_EQ(Settings.Options[kOptFullScreen], 1 - windowed);

  // Right from the graphics column reaches player 1's controls; moving over a binding
  // never binds the d-pad.
  Tap(-1, 0.25f);
  const PanelStop at = OptionsPanel.stops[OptionsPanel.focus];
  EXPECT_GE(at.x, 250);
  const int bindings_before[4] = {Settings.KeyV[kSlotUp], Settings.KeyV[kSlotLeft],
                                  Settings.KeyV[kSlotRight], Settings.KeyV[kSlotDown]};
  EXPECT_EQ(bindings_before[0], vk::Up);
  // Find player 1's up button (at 300, optin + 10) by walking up and left.
  for (int i = 0; i < 3; ++i) Tap(-1, 0);
  for (int i = 0; i < 3 && OptionsPanel.stops[OptionsPanel.focus].x != 300; ++i) Tap(-1, 0.75f);
  ASSERT_EQ(OptionsPanel.stops[OptionsPanel.focus].x, 300);
  EXPECT_EQ(Settings.KeyV[kSlotUp], vk::Up);

  Tap(platform::kPadSouth);  // waits; the press that picked is not the binding
  EXPECT_EQ(OptionsPanel.listening, 0);
  EXPECT_EQ(Settings.KeyV[kSlotUp], vk::Up);
  Tap(-1, 0);  // d-pad up
  EXPECT_EQ(Settings.KeyV[kSlotUp], JoyCode(1, joy::kHatUp));
  EXPECT_EQ(OptionsPanel.listening, -1);

  Tap(platform::kPadEast);
  EXPECT_EQ(Frame.OptionScreen, 0);
  EXPECT_NE(ReadText(scratch + "Files/Setup.ini").find("Key=0," + std::to_string(JoyCode(1, joy::kHatUp))),
            std::string::npos);
}

TEST_F(PadPanel, APulledOutPadLeavesTheListAndComesBack) {
  OpenOptionScreen();
  for (int i = 0; i < 12; ++i) Step();
  EXPECT_TRUE(hl.graphics->LastFrameHasText("Known Pad"));
  hl.input->Unplug(0);
  Step();
  EXPECT_FALSE(hl.graphics->LastFrameHasText("Known Pad"));
  hl.input->Plug(0, StandardPad());
  Step();
  EXPECT_TRUE(hl.graphics->LastFrameHasText("Known Pad"));
}

// A whole run with a pad alone, plugged in once the title shows.
class PadRun : public testing_support::WholeRunTest {};

TEST_F(PadRun, TitlePauseMenuAndNameEntryWithAPadAlone) {
  MakeGameTree(true);
  auto& in = *hl.input;
  enum Phase { kWaitTitle, kTitle, kPlaying, kPaused, kName, kBackAtTitle, kDone };
  Phase phase = kWaitTitle;
  int mark = 0;
  std::vector<int> modes;
  int tab_after_right = -1;
  bool paused = false;
  std::string name_seen;
  auto tap = [&](int frame, int button, float hat = -1) {
    in.AtFrame(frame, [button, hat](HeadlessInput& i) {
      i.joysticks[0].buttons = button < 0 ? 0 : Bit(button);
      i.joysticks[0].hat = hat;
    });
    in.AtFrame(frame + 3, [](HeadlessInput& i) {
      i.joysticks[0].buttons = 0;
      i.joysticks[0].hat = -1;
    });
  };

  hl.graphics->on_flip = [&](int f) {
    switch (phase) {
      case kWaitTitle:
        if (Shows("Hit [Tab] for settings")) {
          in.Plug(0, StandardPad());
          mark = f;
          tap(f + 40, -1, 0.5f);  // down: Medium
          tap(f + 50, -1, 0.25f);  // right: the About tab
          tap(f + 70, platform::kPadSouth);
          phase = kTitle;
        }
        break;
      case kTitle:
        if (modes.empty() || modes.back() != GameMode()) modes.push_back(GameMode());
        if (f == mark + 60) tab_after_right = Shows("A Game by Orlund") ? 2 : 0;
        if (App.InGame == GamePhase::kPlaying) {
          Gimme(50, 0, 0, 255, 255, 255);  // a game that scores is named
          tap(f + 40, platform::kPadStart);
          phase = kPlaying;
        }
        break;
      case kPlaying:
        if (Shows("Continue") && Shows("Quit")) {
          paused = true;
          tap(f + 5, -1, 0.5f);  // down to Quit
          tap(f + 15, platform::kPadSouth);
          phase = kPaused;
        }
        break;
      case kPaused:
        if (Shows("Enter Your Name")) {
          name_seen = Account.MyName;
          tap(f + 5, -1, 0.0f);   // up: the name offered gives way to "A"
          tap(f + 15, -1, 0.25f);  // right: "AA"
          tap(f + 25, -1, 0.0f);   // up: "AB"
          tap(f + 35, platform::kPadEast);  // "A"
          tap(f + 45, platform::kPadSouth);
          phase = kName;
        }
        break;
      case kName:
        if (App.InGame == GamePhase::kTitle && Shows("Hit [Tab] for settings")) {
          tap(f + 30, platform::kPadEast);  // leaves, as Escape
          phase = kBackAtTitle;
        }
        break;
      case kBackAtTitle:
        if (Shows("Thanks for Playing")) {
          in.AtMillisecond(hl.system->now_ms + 3000, [](auto& i) { i.SetKey(vk::Space, true); });
          phase = kDone;
        }
        break;
      case kDone: break;
    }
  };

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(phase, kDone);
  EXPECT_EQ(modes, (std::vector<int>{kEasy, kMedium}));
  EXPECT_EQ(tab_after_right, 2);
  EXPECT_TRUE(paused);
  EXPECT_EQ(name_seen, kDefaultName);
  EXPECT_EQ(Account.MyName, "A");
}

TEST_F(PadRun, ThePadStepsOntoTheDailyRunAndStartsIt) {
  MakeGameTree(true);
  auto& in = *hl.input;
  constexpr int kDailyEntry = kDifficulties;  // the title's choice after the difficulties
  constexpr float kHatUp = 0.0f, kHatDown = 0.5f;
  int mark = -1;
  std::vector<int> entries;
  int started_daily = -1;
  auto hat = [&](int frame, float to) {
    in.AtFrame(frame, [to](HeadlessInput& i) { i.joysticks[0].hat = to; });
    in.AtFrame(frame + 3, [](HeadlessInput& i) { i.joysticks[0].hat = -1; });
  };
  hl.graphics->on_flip = [&](int f) {
    const int entry = DailyChosen() ? kDailyEntry : GameMode();
    if (entries.empty() || entries.back() != entry) entries.push_back(entry);
    if (mark < 0 && Shows("Hit [Tab] for settings")) {
      in.Plug(0, StandardPad());
      mark = f;
      hat(f + 40, kHatUp);    // round from Easy to the daily run
      hat(f + 50, kHatDown);  // Easy
      hat(f + 60, kHatUp);    // the daily run again
      in.AtFrame(f + 70, [](HeadlessInput& i) { i.joysticks[0].buttons = Bit(platform::kPadStart); });
      in.AtFrame(f + 73, [](HeadlessInput& i) { i.joysticks[0].buttons = 0; });
    }
    if (started_daily < 0 && App.InGame == GamePhase::kPlaying) {
      started_daily = GameInProgress() && GameInProgress()->world.daily != 0 ? 1 : 0;
      in.RequestClose();
    }
  };
  Run();
  EXPECT_EQ(entries, (std::vector<int>{kEasy, kDailyEntry, kEasy, kDailyEntry}));
  EXPECT_EQ(started_daily, 1);
}

}  // namespace
