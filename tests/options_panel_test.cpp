// The options panel: the slide, the buttons and their labels, the resolution list, the
// sliders, the control bindings, Apply, hand-edited settings, and clicks that stay on the
// panel.
#include "functions/options_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "asset_fixture.h"
#include "functions/assets.h"
#include "functions/comments.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/frame.h"
#include "functions/input_map.h"
#include "functions/setup_file.h"
#include "functions/sound.h"
#include "game/difficulty.h"
#include "game/play.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "state/app.h"
#include "state/settings.h"

namespace {

using platform::headless::DrawCall;
using testing_support::ReadText;

class OptionsScreen : public asset_fixture::GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    asset_fixture::WriteAssets(files, {});
    SetDefaultSettings();
    SetAuxDrivers({"dummy"});
    SlowFrames(100);
    ChangeRes();              // the 800 x 600 window: entry 2 of the headless mode list
    SetOption(kOptSlowSystem, 0);  // the slow engine test chose frame skipping
  }

  // One frame of the panel, shown, so its drawing can be read from LastFrame().
  void Step() {
    Option();
    hl.graphics->Flip(0);
  }
  void Open() {
    OpenOptionScreen();
    while (OptionsPanel.optin < 20) Step();
  }
  // Where Mousein looks: the pointer the frame hook took at the end of the previous frame.
  void Point(int x, int y) {
    hl.input->MoveMouse(static_cast<float>(x), static_cast<float>(y));
    TrackPointer();
  }
  void Click(int x, int y, int button = 1) {
    Point(x, y);
    hl.input->SetMouseButton(button, true);
    Step();
    hl.input->SetMouseButton(button, false);
    Step();
  }
  // Holds a key for one frame of the panel.
  void Press(int code) {
    hl.input->SetKey(code, true);
    Step();
    hl.input->SetKey(code, false);
    hl.input->PollSystem();
  }
  bool Shows(const std::string& text) { return hl.graphics->LastFrameHasText(text); }
  int Y(int panel_y) const { return OptionsPanel.optin + panel_y; }
};

TEST_F(OptionsScreen, SlidesOutInTenFramesAndBackToExactlyMinus300) {
  std::vector<int> seen;
  OpenOptionScreen();
  for (int i = 0; i < 11; ++i) {
    Step();
    seen.push_back(OptionsPanel.optin);
  }
  EXPECT_EQ(seen, (std::vector<int>{-268, -236, -204, -172, -140, -108, -76, -44, -12, 20, 20}));
  EXPECT_TRUE(Shows("Graphics"));

  seen.clear();
  CloseOptionScreen();
  for (int i = 0; i < 11; ++i) {
    Step();
    seen.push_back(OptionsPanel.optin);
  }
  EXPECT_EQ(seen,
            (std::vector<int>{-12, -44, -76, -108, -140, -172, -204, -236, -268, -300, -300}));
  EXPECT_TRUE(hl.graphics->LastFrame().empty());  // nothing drawn once it is away
}

TEST_F(OptionsScreen, ResolutionWrapsBothWaysAndShowsTheSize) {
  // The headless list: 640x480, 800x600, 1024x768, 1280x720, 1280x800, 1920x1080.
  ASSERT_EQ(Display.MostResses, 6);
  struct Case {
    int from;
    int key;     // 0: a mouse click instead
    int button;  // for the click: 1 left (next), 2 right (previous)
    int to;
    const char* size;
  };
  const Case cases[] = {
      {6, vk::Right, 0, 1, "640x480"},   {6, vk::Up, 0, 1, "640x480"},
      {1, vk::Left, 0, 6, "1920x1080"},  {1, vk::Down, 0, 6, "1920x1080"},
      {2, vk::Right, 0, 3, "1024x768"},  {6, 0, 1, 1, "640x480"},
      {1, 0, 2, 6, "1920x1080"},         {99, vk::Right, 0, 1, "640x480"},  // past a shrunk list
      {99, vk::Left, 0, 6, "1920x1080"}, {0, vk::Right, 0, 1, "640x480"},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " key " << c.key);
    SetOption(kOptResolution, c.from);
    if (c.key != 0) {
      Point(150, Y(120));  // inside the area below the button
      Press(c.key);
    } else {
      Click(30, Y(86), c.button);  // on the button itself
    }
    EXPECT_EQ(Settings.Options[kOptResolution], c.to);
    EXPECT_EQ(Settings.Options[kOptWidth], Display.ResolutionW[c.to]);
    EXPECT_EQ(Settings.Options[kOptHeight], Display.ResolutionH[c.to]);
    Step();
    EXPECT_TRUE(Shows(c.size));
  }
}

TEST_F(OptionsScreen, ArrowsPressedAwayFromTheResolutionNeverStepItLater) {
  Open();
  SetOption(kOptResolution, 2);
  Point(600, 500);  // below the panel
  Press(vk::Right);
  Press(vk::Right);
  Point(150, Y(120));
  Step();
  EXPECT_EQ(Settings.Options[kOptResolution], 2);
}

TEST_F(OptionsScreen, EngineCyclesAndFrameSkipToggles) {
  Open();
  const char* engine_first_lines[] = {"Accelerated", "Software", "OpenGL"};
  const char* engine_second_lines[] = {"Alternative", "Backup", "Optimum"};
  EXPECT_TRUE(Shows("OpenGL") && Shows("Optimum"));
  for (int i = 0; i < 3; ++i) {
    Click(30, Y(200));
    EXPECT_EQ(Settings.Options[kOptEngine], (i + 1) % 3);
    EXPECT_TRUE(Shows(engine_first_lines[i]));
    EXPECT_TRUE(Shows(engine_second_lines[i]));
  }
  EXPECT_FALSE(Shows("DirectX 9") || Shows("DirectX 7"));

  for (int expected : {1, 0, 1}) {
    Click(30, Y(162));
    EXPECT_EQ(Settings.Options[kOptSlowSystem], expected);
  }
  EXPECT_TRUE(Shows("Frameskip") && Shows("Slow System"));
  Click(30, Y(46));
  EXPECT_EQ(Settings.Options[kOptFullScreen], 1);
  EXPECT_TRUE(Shows("Fullscreen"));
}

// The Ghost choice steps through its three values at each click and, unlike the display, stays
// as chosen when the panel closes without Apply; the setup file written at the close keeps it.
TEST_F(OptionsScreen, TheGhostChoiceStepsAtOnceAndIsKeptWhenThePanelCloses) {
  Open();
  EXPECT_TRUE(Shows("Own Best"));
  const struct {
    int value;
    const char* shown;
  } steps[] = {{kGhostOff, "Ghost Off"},
               {kGhostLeader, "Day's Leader"},
               {kGhostOwnBest, "Own Best"},
               {kGhostOff, "Ghost Off"}};
  for (const auto& step : steps) {
    Click(30, Y(236));
    EXPECT_EQ(Settings.Options[kOptGhost], step.value);
    EXPECT_TRUE(Shows(step.shown)) << step.shown;
  }
  hl.input->SetKey(vk::Tab, true);
  fps(Pointer::kHidden);
  hl.input->SetKey(vk::Tab, false);
  EXPECT_EQ(Frame.OptionScreen, 0);
  EXPECT_EQ(Settings.Options[kOptGhost], 1);
  EXPECT_NE(ReadText(files + "Setup.ini").find("\r\n[Game]\r\nGhost = Off\r\n"), std::string::npos);
}

TEST_F(OptionsScreen, SetupFileEnginesStayOpenGLDX9DX7) {
  Open();
  const char* lines[] = {"GFX Engine = OpenGL", "GFX Engine = DX9", "GFX Engine = DX7"};
  for (int engine = 0; engine < 3; ++engine) {
    SetOption(kOptEngine, engine);
    const auto saved = SetupLines();
    EXPECT_NE(std::find(saved.begin(), saved.end(), lines[engine]), saved.end());
  }
}

// Values no button offers (a hand-edited file, a list that shrank) show the first label,
// and one click brings the slot back into range.
TEST_F(OptionsScreen, OutOfRangeChoicesShowTheFirstLabelAndOneClickMendsThem) {
  SetAuxDrivers({"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7"});
  struct Case {
    int slot, value, click_y;
    int click_x;
    const char* shown;
    int after;
  };
  const Case cases[] = {
      {3, 5, 200, 30, "Optimum", 0},
      {3, 7, 200, 30, "Optimum", 2},
      {3, -4, 200, 30, "Optimum", 0},
      {1, 9, 46, 30, "Windowed", 0},
      {7, 3, 162, 30, "Decent System", 0},
      {14, 6, 36, Display.JScrw - 270, "a0", 1},
      {14, 7, 36, Display.JScrw - 270, "a0", 2},
      {14, 99999, 36, Display.JScrw - 270, "a0", 4},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " = " << c.value);
    SetOption(c.slot, c.value);
    Step();
    EXPECT_TRUE(Shows(c.shown));
    Click(c.click_x, Y(c.click_y));
    EXPECT_EQ(Settings.Options[c.slot], c.after);
  }
}

TEST_F(OptionsScreen, AudioButtonOffersTheFirstSixDrivers) {
  const int x = Display.JScrw - 270;
  SetAuxDrivers({"pulse", "alsa"});
  Open();
  EXPECT_TRUE(Shows("Audio Driver") && Shows("pulse"));
  EXPECT_TRUE(Shows("Changes require a Restart"));
  Click(x, Y(36));
  EXPECT_EQ(Settings.Options[kOptAudioDriver], 1);
  EXPECT_TRUE(Shows("alsa"));
  Click(x, Y(36));
  EXPECT_EQ(Settings.Options[kOptAudioDriver], 0);

  SetAuxDrivers({"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"});
  SetOption(kOptAudioDriver, 5);
  Step();
  EXPECT_TRUE(Shows("d5"));
  Click(x, Y(36));
  EXPECT_EQ(Settings.Options[kOptAudioDriver], 0);

  SetAuxDrivers({});
  Step();
  EXPECT_TRUE(Shows("AUDIO"));
}

TEST_F(OptionsScreen, QualityHintFollowsTheRequestedHeight) {
  const std::pair<int, const char*> cases[] = {{768, "Small (Bit blurry)"},
                                               {900, "Native (Crisp, Clear)"},
                                               {960, "Native (Crisp, Clear)"},
                                               {1050, "Bigger! (High-Definition!)"}};
  Open();
  for (const auto& [height, hint] : cases) {
    SetOption(kOptHeight, height);
    Step();
    EXPECT_TRUE(Shows(hint)) << height;
  }
}

TEST_F(OptionsScreen, SliderEndsSnapToZeroAndHundred) {
  const int x = Display.JScrw - 280;
  // Offsets of the pointer from the track's left edge (x - 2), for the master volume.
  const std::pair<int, int> cases[] = {{1, 0},   {5, 0},    {6, 6},   {50, 50},
                                       {94, 94}, {95, 100}, {99, 100}};
  Open();
  for (const auto& [offset, volume] : cases) {
    Point(x - 2 + offset, Y(80));
    hl.input->SetMouseButton(platform::kMouseLeft, true);
    Step();
    hl.input->SetMouseButton(platform::kMouseLeft, false);
    EXPECT_EQ(Settings.Options[kOptMasterVolume], volume) << offset;
  }
  // Hovering without the button changes nothing.
  Point(x + 20, Y(80));
  Step();
  EXPECT_EQ(Settings.Options[kOptMasterVolume], 100);
  EXPECT_TRUE(Shows("Master Volume : 100"));
  // The sound and music sliders sit 50 and 100 below.
  Point(x - 2 + 40, Y(130));
  hl.input->SetMouseButton(platform::kMouseLeft, true);
  Step();
  Point(x - 2 + 60, Y(180));
  Step();
  hl.input->SetMouseButton(platform::kMouseLeft, false);
  EXPECT_EQ(Settings.Options[kOptSoundVolume], 40);
  EXPECT_EQ(Settings.Options[kOptMusicVolume], 60);
}

TEST_F(OptionsScreen, VolumesOutOfRangeAreBroughtBackAtOnce) {
  SetOption(kOptMasterVolume, -5);
  SetOption(kOptSoundVolume, 500);
  Open();
  EXPECT_EQ(Settings.Options[kOptMasterVolume], 0);
  EXPECT_EQ(Settings.Options[kOptSoundVolume], 100);
  // Knobs stay on their tracks.
  const int x = Display.JScrw - 280;
  for (const DrawCall& c : hl.graphics->LastFrame())
    if (c.kind == DrawCall::kImage && c.frame == icons::kSliderKnob) {
      EXPECT_GE(c.x, x - 9);
      EXPECT_LE(c.x, x + 100);
    }
}

TEST_F(OptionsScreen, VolumeChangesReachTheJingleAndTheNextEffectAtOnce) {
  auto& snd = platform::Snd();
  asset_fixture::WriteBytes(files + "long.wav", asset_fixture::WavBytes(22050 * 60));
  const int tone = snd.LoadSound(files + "long.wav");
  ASSERT_NE(tone, 0);
  SetSoundEffect(5, tone);
  SetOption(kOptMasterVolume, 100);
  SetOption(kOptSoundVolume, 100);
  PlayJingle(tone);
  Open();

  const int x = Display.JScrw - 280;
  Point(x - 2 + 50, Y(80));  // master to 50
  hl.input->SetMouseButton(platform::kMouseLeft, true);
  Step();
  Point(x - 2 + 40, Y(130));  // effects to 40
  Step();
  hl.input->SetMouseButton(platform::kMouseLeft, false);
  EXPECT_FLOAT_EQ(hl.audio->ChannelState(Sound.Channel[kJingleChannel])->volume, 0.2f);

  PlaySFX(5, 1, 1, 0);
  EXPECT_FLOAT_EQ(hl.audio->ChannelState(Sound.Channel[Sound.LChan])->volume, 0.32f);  // lifted 4 dB
}

TEST_F(OptionsScreen, BindingsTakeKeysClearOnBackspaceAndIgnoreTheRest) {
  struct Case {
    int code;
    int binding;  // of player 1's up after the press (default Up)
  };
  const Case cases[] = {
      {vk::A, vk::A},
      {vk::Backspace, 0},  // clears
      {platform::kMouseLeft, vk::Up},
      {platform::kMouseMiddle, vk::Up},  // codes of 8 or less change nothing
      {vk::Tab, vk::Up},          // the panel's own key can never be held as a control
      {vk::F11, vk::Up},          // F11 stays with the screenshot
      {254, 254},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SetControl(kSlotUp, vk::Up);
    Point(320, Y(30));  // player 1's up: (300, optin + 10), 48 square
    Press(c.code);
    EXPECT_EQ(Settings.KeyV[kSlotUp], c.binding);
  }
  // The button shows the binding from the frame after the change on.
  auto unbound = [&] {
    const auto texts = hl.graphics->LastFrameTexts();
    return std::count(texts.begin(), texts.end(), "?!");
  };
  SetControl(kSlotUp, vk::Up);
  Step();
  const auto before = unbound();
  hl.input->SetKey(vk::Backspace, true);
  Step();
  EXPECT_TRUE(Shows("Up"));
  EXPECT_EQ(unbound(), before);
  hl.input->SetKey(vk::Backspace, false);
  Step();
  EXPECT_FALSE(Shows("Up"));
  EXPECT_EQ(unbound(), before + 1);
}

TEST_F(OptionsScreen, BindingsWaitForThePanelToBeFullyOut) {
  OpenOptionScreen();
  for (int i = 0; i < 9; ++i) Step();
  ASSERT_LT(OptionsPanel.optin, 0);
  Point(320, OptionsPanel.optin + 32 + 30);  // where the button will be next frame
  hl.input->SetKey(vk::A, true);
  CloseOptionScreen();  // stays at -12 .. and slides back
  Step();
  EXPECT_EQ(Settings.KeyV[kSlotUp], vk::Up);
}

TEST_F(OptionsScreen, EveryBindingAKeyCanWriteIsHeldByItAndReadBackFromTheFile) {
  Open();
  Point(320, Y(30));
  for (int code = 1; code <= vk::Last; ++code) {
    SCOPED_TRACE(code);
    SetControl(kSlotUp, vk::Up);
    hl.input->SetKey(code, true);
    Step();
    const int bound = Settings.KeyV[kSlotUp];
    if (bound != vk::Up && bound != 0) {
      EXPECT_EQ(bound, code);
      EXPECT_EQ(key(bound), 1);  // the new control works
    }
    hl.input->SetKey(code, false);
    hl.input->PollSystem();

    ASSERT_TRUE(platform::SaveFileAtomically("Setup.ini", platform::JoinCrLf(SetupLines())));
    SetControl(kSlotUp, -1);
    ReadSetup();
    EXPECT_EQ(Settings.KeyV[kSlotUp], bound == 0 ? -1 : bound);  // 0 is simply not saved
  }
}

TEST_F(OptionsScreen, JoystickControlsAreBoundAndDrawnByTheirKind) {
  hl.input->joysticks.resize(1);
  EnumerateJoysticks();
  Open();
  Point(320, Y(30));
  hl.input->joysticks[0].buttons = 1 << 4;
  Step();
  EXPECT_EQ(Settings.KeyV[kSlotUp], JoyCode(1, joy::kButton0 + 4));
  hl.input->joysticks[0].buttons = 0;
  Point(600, 500);
  Step();
  EXPECT_TRUE(Shows("4"));

  // Axes, hat directions and buttons have a frame each; unusable codes show "?!" on a key cap.
  struct Case {
    int code, frame;
    const char* name;
  };
  const Case cases[] = {{JoyCode(1, joy::kYHigh), icons::kJoyAxis, "Y+"},
                        {JoyCode(1, joy::kHatUp), icons::kJoyDirection, "Up"},
                        {JoyCode(1, joy::kButton0 + 4), icons::kJoyButton, "4"},
                        {99999, icons::kKeyCap, "?!"}};
  for (const Case& c : cases) {
    SetControl(kSlotUp, c.code);
    Step();
    bool drawn = false;
    for (const DrawCall& d : hl.graphics->LastFrame())
      if (d.kind == DrawCall::kImage && d.image == Assets.CommonIcons && d.frame == c.frame &&
          d.x == 300 + 24 && d.y == Y(10) + 24)
        drawn = true;
    EXPECT_TRUE(drawn) << c.code;
    EXPECT_TRUE(Shows(c.name)) << c.code;
  }
}

TEST_F(OptionsScreen, JoystickListSwitchesAJoystickOffAndOnByClick) {
  hl.input->joysticks.resize(2);
  hl.input->joysticks[1].name = "Second Pad";
  EnumerateJoysticks();
  Open();
  EXPECT_TRUE(Shows("Second Pad"));
  const int x = Display.JScrw - 280;
  const int y = Y(10 + 60 + 50 + 50 + 60) + 15;  // the second name
  Click(x + 5, y + 5);
  EXPECT_EQ(Sticks.StickOn[2], 0);
  EXPECT_EQ(Sticks.StickOn[1], 1);
  Click(x + 5, y + 5);
  EXPECT_EQ(Sticks.StickOn[2], 1);
}

TEST_F(OptionsScreen, PanelImagesAreNeverDroppedByTheBudget) {
  Open();
  Step();
  auto images = [&] {
    return std::count_if(hl.graphics->LastFrame().begin(), hl.graphics->LastFrame().end(),
                         [](const DrawCall& c) { return c.kind == DrawCall::kImage; });
  };
  const auto full = images();
  EXPECT_GE(full, 32 * 2 + 9);  // 32 binding buttons with glow, three sliders
  SetDrawBudgets(3, 3, 0);
  // The screen below spends both budgets in the panel's frame.
  CLS3d(1);
  for (int i = 0; i < 3; ++i) GlowImg(Assets.CommonIcons, 0, 0, 0, 0, 1, 1);
  ASSERT_EQ(Draw.DrawCount[kMainSprites], 3);
  ASSERT_EQ(Draw.DrawCount[kGlowSprites], 3);
  Step();
  EXPECT_EQ(images(), full + 6);
  EXPECT_EQ(Draw.DrawMax[kMainSprites], 3);
  EXPECT_EQ(Draw.DrawMax[kGlowSprites], 3);
}

TEST_F(OptionsScreen, ApplyClosesSavesAndReopensAtTheChosenSize) {
  Open();
  SetOption(kOptResolution, 2);
  Point(150, Y(120));
  Press(vk::Right);  // 1024 x 768
  const int opens = hl.graphics->opens;
  Click(25, Y(265));
  EXPECT_EQ(Frame.OptionScreen, 0);
  EXPECT_EQ(hl.graphics->opens, opens + 1);
  EXPECT_EQ(hl.graphics->DisplayWidth(), 1024);
  EXPECT_EQ(hl.graphics->DisplayHeight(), 768);
  const std::string setup = ReadText(files + "Setup.ini");
  EXPECT_NE(setup.find("Width=1024\r\nHeight=768\r\n"), std::string::npos);
  int blocks = 0;
  for (const auto& line : LogLines()) blocks += line == "Applying Graphical Settings";
  EXPECT_EQ(blocks, 2);
}

// Display changes only browsed on the panel are gone once it closes without "Apply", from
// the settings and from the setup file written at the close; volumes changed meanwhile stay.
TEST_F(OptionsScreen, ClosingWithoutApplyDropsDisplayChangesAndKeepsVolumes) {
  struct Case {
    const char* change;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"resolution stepped back",
       [this] {
         Point(150, Y(120));
         Press(vk::Left);
       }},
      {"resolution stepped on by click", [this] { Click(30, Y(86)); }},
      {"full screen", [this] { Click(30, Y(46)); }},
      {"engine", [this] { Click(30, Y(200)); }},
      {"frame skipping", [this] { Click(30, Y(162)); }},
  };
  enum Close { kTab, kTabWhileSliding, kEscapeInGame };
  for (const Close close : {kTab, kTabWhileSliding, kEscapeInGame}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.change << ", closed by " << close);
      SetOption(kOptMasterVolume, 80);
      const SettingsState before = Settings;
      const bool chosen_before = Settings.SlowSystemChosen;
      SaveIni();
      const std::string setup_before = ReadText(files + "Setup.ini");
      Open();
      c.make();
      // A volume moved on the same visit.
      Point(Display.JScrw - 280 - 2 + 50, Y(80));
      hl.input->SetMouseButton(platform::kMouseLeft, true);
      Step();
      hl.input->SetMouseButton(platform::kMouseLeft, false);
      Step();
      ASSERT_EQ(Settings.Options[kOptMasterVolume], 50);
      bool changed = false;
      for (int slot : kDisplaySlots) changed |= Settings.Options[slot] != before.Options[slot];
      ASSERT_TRUE(changed);

      if (close == kTabWhileSliding) {  // closed again before it is fully out
        CloseOptionScreen();
        Step();
        OpenOptionScreen();
        Step();
      }
      if (close == kEscapeInGame) EnterGame(0);
      const int key = close == kEscapeInGame ? vk::Escape : vk::Tab;
      hl.input->SetKey(key, true);
      fps(Pointer::kHidden);
      hl.input->SetKey(key, false);
      hl.input->PollSystem();
      LeaveGame();
      EXPECT_EQ(Frame.OptionScreen, 0);
      for (int slot : kDisplaySlots) EXPECT_EQ(Settings.Options[slot], before.Options[slot]) << slot;
      EXPECT_EQ(Settings.SlowSystemChosen, chosen_before);
      EXPECT_EQ(Settings.Options[kOptMasterVolume], 50);
      std::string expected = setup_before;
      const size_t at = expected.find("Master = 80");
      ASSERT_NE(at, std::string::npos);
      expected.replace(at, 11, "Master = 50");
      EXPECT_EQ(ReadText(files + "Setup.ini"), expected);
      for (int i = 0; i < 12; ++i) fps(Pointer::kHidden);  // slid away
    }
  }
}

// Nothing of the screen below shows through the panel's body.
TEST_F(OptionsScreen, ItsBodyIsOpaque) {
  Open();
  bool body = false;
  for (const DrawCall& c : hl.graphics->LastFrame()) {
    if (c.kind != DrawCall::kRect || c.state.blend != platform::BlendMode::Alpha) continue;
    if (c.x == 0 && c.y == 0 && c.w == Display.JScrw && c.h >= OptionsPanel.optin + kPanelHeight - 2) {
      body = true;
      EXPECT_EQ(c.state.alpha, 1.0f);
    }
  }
  EXPECT_TRUE(body);
}

TEST_F(OptionsScreen, OwnsTheMouseWhileOverItAndUntilAPressOnItIsLetGo) {
  EXPECT_FALSE(PanelHasMouse());
  Open();
  Point(600, 100);
  EXPECT_TRUE(PanelHasMouse());
  Point(600, 500);
  EXPECT_FALSE(PanelHasMouse());
  Point(25, Y(265));  // press on Apply; the display reopens and the panel slides away
  hl.input->SetMouseButton(platform::kMouseLeft, true);
  Step();
  Point(600, 700);  // dragged onto the screen below, still held
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_TRUE(PanelHasMouse());
  hl.input->SetMouseButton(platform::kMouseLeft, false);
  Step();
  EXPECT_FALSE(PanelHasMouse());
}

TEST_F(OptionsScreen, PointerShowsWhileThePanelIsOutEvenInAGame) {
  auto pointer_drawn = [&] {
    for (const DrawCall& c : hl.graphics->LastFrame())
      if (c.kind == DrawCall::kImage && c.frame == icons::kPointer) return true;
    return false;
  };
  fps(Pointer::kHidden);
  EXPECT_FALSE(pointer_drawn());
  OpenOptionScreen();
  fps(Pointer::kHidden);
  EXPECT_TRUE(pointer_drawn());
  for (int i = 0; i < 12; ++i) fps(Pointer::kHidden);
  CloseOptionScreen();  // sliding away: still out
  fps(Pointer::kHidden);
  EXPECT_TRUE(pointer_drawn());
}

// The panel over the real title screen: its clicks and keys never act on the screen below.
class PanelOverTitle : public testing_support::WholeRunTest {};

TEST_F(PanelOverTitle, ClicksAndStartKeysOnThePanelStayOnIt) {
  MakeGameTree(true);
  auto& in = *hl.input;
  int mark = -1, back = -1;
  bool game_started = false, saw_about = false;
  hl.graphics->on_flip = [&](int f) {
    game_started |= App.InGame != GamePhase::kTitle;
    saw_about |= Shows("A Game by Orlund");
    if (mark < 0) {
      if (!Shows("Hit [Tab] for settings")) return;
      mark = f;
      in.TapAt(f + 1, vk::Tab, 2);
    }
    const int t = f - mark;
    if (t == 40) {  // the title screen has slid in
      EXPECT_EQ(OptionsPanel.optin, 20);
      // A click on the panel's background where the About tab lies below it.
      in.MoveMouse(1200, 45);
      in.MouseButtonAt(f + 2, platform::kMouseLeft, true);
      in.MouseButtonAt(f + 5, platform::kMouseLeft, false);
    }
    if (t == 50) {
      in.MoveMouse(22, 20 + 262);  // on Apply
      in.MouseButtonAt(f + 2, platform::kMouseLeft, true);
      in.MouseButtonAt(f + 6, platform::kMouseLeft, false);
    }
    if (t == 80) {
      EXPECT_EQ(Frame.OptionScreen, 0);
    }
    // Apply reopened the display and ran the engine test; back on the title screen, open
    // the panel again, hold the start key, and close the panel while it is still held.
    if (t > 80 && back < 0 && Shows("Hit [Tab] for settings") &&
        OptionsPanel.optin == kPanelHidden) {
      back = f;
      in.MoveMouse(600, 700);
      in.TapAt(f + 1, vk::Tab, 2);
      in.KeyDownAt(f + 15, vk::Z);
      in.TapAt(f + 20, vk::Tab, 2);
      in.KeyUpAt(f + 45, vk::Z);
    }
    if (back >= 0 && f == back + 35) {
      EXPECT_FALSE(PanelInSight());  // away, with the start key still held
    }
    if (back >= 0 && f == back + 60) in.RequestClose();
  };
  EXPECT_EQ(Run(), 0);
  ASSERT_GE(back, 0);
  EXPECT_FALSE(game_started);
  EXPECT_FALSE(saw_about);
  EXPECT_EQ(GameMode(), kEasy);
  const std::string log = ReadText(scratch + "Files/Debug.txt");
  size_t blocks = 0;
  for (size_t at = log.find("Applying Graphical Settings"); at != std::string::npos;
       at = log.find("Applying Graphical Settings", at + 1))
    ++blocks;
  EXPECT_EQ(blocks, 2u);
}

// The panel over a game in the real program: the game stands still under it, the keys are
// the panel's, keys held as it goes walk nobody, Escape closes it without pausing, and a
// resolution only browsed is not what the next start opens at.
class PanelOverGame : public testing_support::WholeRunTest {};

TEST_F(PanelOverGame, TheGameStandsStillAndThePanelKeepsItsKeys) {
  MakeGameTree(true);
  auto& in = *hl.input;
  struct Figure {
    int px = 0, py = 0, pox = 0, poy = 0;
    int64_t steps = 0;
  };
  auto figure = [] {
    const World& w = GameInProgress()->world;
    return Figure{w.field.px, w.field.py, w.pox, w.poy, w.steps};
  };
  int mark = -1, game = -1, width = 0, height = 0, resolution = 0;
  Figure at_tab, at_close;
  bool paused_under_panel = false, saw_pause = false, commented = false;
  // Frames of the game (from its first one, g) and what happens in them.
  hl.graphics->on_flip = [&](int f) {
    if (mark < 0) {
      if (!Shows("Hit [Tab] for settings")) return;
      mark = f;
      in.TapAt(f + 45, vk::Z, 3);
    }
    if (game < 0) {
      if (GameInProgress() == nullptr || App.InGame != GamePhase::kPlaying) return;
      game = f;
      width = Settings.Options[kOptWidth];
      height = Settings.Options[kOptHeight];
      resolution = Settings.Options[kOptResolution];
      in.TapAt(f + 11, vk::Tab, 1);
      in.MouseMoveAt(f + 30, 150, 20 + 120);  // in the resolution's area
      in.TapAt(f + 31, vk::Left, 10);         // the way to step back through the list
      in.TapAt(f + 45, vk::Down, 5);
      in.TapAt(f + 52, vk::Z, 3);
      in.TapAt(f + 57, vk::Digit1, 1);
      in.KeyDownAt(f + 62, vk::Left);  // held as the panel goes
      in.TapAt(f + 65, vk::Tab, 1);
      in.KeyUpAt(f + 95, vk::Left);
      in.TapAt(f + 100, vk::Tab, 1);
      in.KeyDownAt(f + 115, vk::Escape);  // held on after the panel has gone
      in.KeyUpAt(f + 140, vk::Escape);
      in.TapAt(f + 150, vk::Escape, 0);  // now the pause menu
      in.TapAt(f + 160, vk::Escape, 0);  // and back
      in.TapAt(f + 170, vk::Tab, 1);
      in.TapAt(f + 190, vk::Left, 2);
      in.CloseAt(f + 200);  // quit with a resolution browsed on the open panel
      return;
    }
    const int t = f - game;
    if (App.InGame == GamePhase::kPauseMenu) {
      saw_pause = true;
      if (t < 150) paused_under_panel = true;
    }
    if (GameInProgress() == nullptr) return;
    commented |= !Comments.comments.empty();
    const Figure now = figure();
    // The frame Tab was read in: its step came before the panel.
    if (PanelOut() && at_tab.steps == 0) at_tab = now;
    if (t == 60) {
      EXPECT_EQ(now.steps, at_tab.steps) << "the world stepped under the panel";
      EXPECT_EQ(now.px, at_tab.px);
      EXPECT_EQ(now.py, at_tab.py);
      EXPECT_EQ(now.pox, at_tab.pox);
      EXPECT_EQ(now.poy, at_tab.poy);
      EXPECT_NE(Settings.Options[kOptResolution], resolution) << "Left never reached the panel";
      EXPECT_FALSE(commented);
    }
    if (t == 78) {
      EXPECT_FALSE(PanelOut());
      EXPECT_EQ(Settings.Options[kOptResolution], resolution);
      EXPECT_EQ(Settings.Options[kOptWidth], width);
      at_close = now;
    }
    if (t == 94) {
      EXPECT_GT(now.steps, at_close.steps);  // the game goes on
      EXPECT_EQ(now.px, at_tab.px) << "the Left held from the panel walked the figure";
      EXPECT_EQ(now.pox, 0);
    }
    if (t == 120) {
      EXPECT_EQ(Frame.OptionScreen, 0);  // Escape closed the panel
    }
  };
  EXPECT_EQ(Run(), 0);
  ASSERT_GE(game, 0);
  EXPECT_FALSE(paused_under_panel);
  EXPECT_TRUE(saw_pause);
  const std::string setup = ReadText(scratch + "Files/Setup.ini");
  EXPECT_NE(setup.find("Width=" + std::to_string(width) + "\r\nHeight=" + std::to_string(height)),
            std::string::npos)
      << setup;
}

}  // namespace
