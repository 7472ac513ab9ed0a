// Display changes over scripted mode lists: the aspect filter and duplicates, requests that
// match no mode, the virtual resolution, the crash guard and the engine it picks, the
// full-screen colour depth, and a second change that reloads everything.
#include "functions/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "asset_fixture.h"
#include "functions/account.h"
#include "functions/assets.h"
#include "functions/comments.h"
#include "functions/scores.h"
#include "functions/sound.h"
#include "state/app.h"
#include "state/settings.h"

namespace {

using platform::DisplayMode;

// Each test scripts the headless graphics, calls ChangeRes, and reads the outcome back from the
// options, the Display globals, the opened display and the log. The mode list and the requested
// size have to be in place before the call, because ChangeRes takes its input from them and writes
// the size it settled on back into the same options. Log and comments carry over between changes
// within a test, so the loops compare counts or clear the state first.
const char* const kFullScreenRefused = "Can't set to fullscreen in this resolution.";

class DisplayTest : public asset_fixture::GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    SetOption(kOptWidth, 800);
    SetOption(kOptHeight, 600);
    // A slow machine ends the engine test after its first judged count.
    SlowFrames(100);
  }

  void Request(int w, int h) {
    SetOption(kOptWidth, w);
    SetOption(kOptHeight, h);
  }

  // Compares whole lines, so the leading tab of an indented log line has to be part of the text.
  int CountLogged(const std::string& line) const {
    const auto lines = LogLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  int CountComments(const std::string& text) const {
    return static_cast<int>(std::count_if(Comments.comments.begin(), Comments.comments.end(),
                                          [&text](const ment& m) { return m.txt == text; }));
  }
};

// Ten modes shrink to five. 1280 x 1024 goes because 1280 x 3 / 4 is 960, and 1360 x 768 because
// 1360 x 9 / 16 is 765. 1024 x 768 and 1366 x 768 are reported at several depths or rates but keep
// one entry each, at the place of their first appearance.
TEST_F(DisplayTest, ListKeepsUsableAspectsOnceInTheReportedOrder) {
  hl.graphics->modes = {
      {1280, 1024, 32, 60}, {1024, 768, 16, 60}, {1024, 768, 32, 60}, {1024, 768, 32, 75},
      {1366, 768, 32, 60},  {1360, 768, 32, 60}, {800, 600, 32, 60},  {1920, 1080, 32, 60},
      {1680, 1050, 32, 60}, {1366, 768, 16, 60},
  };
  Request(1366, 768);
  ChangeRes();

  ASSERT_EQ(Display.MostResses, 5);
  // The list counts from 1, so the leading zeros are fillers that are not compared.
  const int w[] = {0, 1024, 1366, 800, 1920, 1680}, h[] = {0, 768, 768, 600, 1080, 1050};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(Display.ResolutionW[i], w[i]) << i;
    EXPECT_EQ(Display.ResolutionH[i], h[i]) << i;
  }
  // 1366 x 768 is the second size kept, although it is fifth among the reported modes.
  EXPECT_EQ(Settings.Options[kOptResolution], 2);
  EXPECT_EQ(hl.graphics->DisplayWidth(), 1366);
  EXPECT_EQ(Display.JScrw, 1600);  // 1366 x 9 / 16 truncates to 768
}

// 16:9 sizes share a 1600 x 900 canvas, 16:10 sizes 1440 x 900 and 4:3 sizes 1280 x 960, while the
// display itself keeps the requested pixels.
TEST_F(DisplayTest, VirtualResolutionFollowsTheAspect) {
  const struct {
    int w, h, jw, jh, wide;
    const char* line;
  } cases[] = {
      {1920, 1080, 1600, 900, 1, "\tWidescreen mode!"},
      {1366, 768, 1600, 900, 1, "\tWidescreen mode!"},
      {1680, 1050, 1440, 900, 1, "\tWidescreen mode B (10:16)!"},
      {1280, 800, 1440, 900, 1, "\tWidescreen mode B (10:16)!"},
      {1024, 768, 1280, 960, 0, nullptr},
      {800, 600, 1280, 960, 0, nullptr},
  };
  // All sizes are offered at once, so every request finds its mode and no case falls back to the
  // size of the one before.
  hl.graphics->modes.clear();
  for (const auto& c : cases) hl.graphics->modes.push_back({c.w, c.h, 32, 60});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    // The log still holds the lines of earlier cases, so the total is taken before the change and
    // the difference checked: one more line for a wide size, none for 4:3.
    const int wide_lines = CountLogged("\tWidescreen mode!") +
                           CountLogged("\tWidescreen mode B (10:16)!");
    Request(c.w, c.h);
    ChangeRes();
    EXPECT_EQ(Display.MyScrw, c.w);
    EXPECT_EQ(Display.MyScrh, c.h);
    EXPECT_EQ(Display.JScrw, c.jw);
    EXPECT_EQ(Display.JScrh, c.jh);
    EXPECT_EQ(Settings.Options[kOptWidescreen], c.wide);
    // The canvas size is held both in Display and in the graphics layer, and the two have to
    // agree.
    EXPECT_EQ(platform::Gfx().VirtualWidth(), c.jw);
    EXPECT_EQ(platform::Gfx().VirtualHeight(), c.jh);
    EXPECT_EQ(hl.graphics->DisplayWidth(), c.w);
    const int now = CountLogged("\tWidescreen mode!") +
                    CountLogged("\tWidescreen mode B (10:16)!");
    EXPECT_EQ(now - wide_lines, c.line ? 1 : 0);
  }
}

// The fallback also writes its size back to the options, so they describe the display that is open
// and not the failed request. Without an earlier match the list position stays 0, even though 800
// x 600 is in the list.
TEST_F(DisplayTest, RequestMatchingNoModeKeepsThePreviousSize) {
  Request(1234, 567);
  ChangeRes();
  EXPECT_EQ(hl.graphics->DisplayWidth(), 800);
  EXPECT_EQ(hl.graphics->DisplayHeight(), 600);
  EXPECT_EQ(Settings.Options[kOptWidth], 800);
  EXPECT_EQ(Settings.Options[kOptHeight], 600);
  EXPECT_EQ(Settings.Options[kOptResolution], 0);
  EXPECT_TRUE(LogHasInOrder({"\tResolution : 800x600,0"}));

  Request(1024, 768);  // third in the default list, after 640 x 480 and 800 x 600
  ChangeRes();
  EXPECT_EQ(Settings.Options[kOptResolution], 3);
  // After a match, the fallback keeps the list position along with the size: still 3 for 1024 x
  // 768.
  Request(999, 999);
  ChangeRes();
  EXPECT_EQ(hl.graphics->DisplayWidth(), 1024);
  EXPECT_EQ(Settings.Options[kOptWidth], 1024);
  EXPECT_EQ(Settings.Options[kOptHeight], 768);
  EXPECT_EQ(Settings.Options[kOptResolution], 3);
}

TEST_F(DisplayTest, CrashGuardSwitchesOpenGLToTheNextEngine) {
  const struct {
    int engine;
    bool guard;
    int after;
    const char* line;
  } cases[] = {
      {0, false, 0, "\tUsing OpenGL Driver"},   {0, true, 1, "\tUsing DirectX 9 Driver"},
      {1, true, 1, "\tUsing DirectX 9 Driver"}, {2, true, 2, "\tUsing DirectX 7 Driver"},
      {1, false, 1, "\tUsing DirectX 9 Driver"}, {2, false, 2, "\tUsing DirectX 7 Driver"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.engine * 10 + c.guard);
    SetOption(kOptEngine, c.engine);
    if (c.guard) platform::CreateEmptyFile("crash.dat");
    const int before = CountLogged(c.line);
    ChangeRes();
    EXPECT_EQ(Settings.Options[kOptEngine], c.after);
    EXPECT_EQ(hl.graphics->GraphicsDriver(), c.after);
    EXPECT_EQ(CountLogged(c.line), before + 1);
    EXPECT_EQ(platform::FileType("crash.dat"), 0);
  }
}

// The guard file is written before the display opens and stays when opening fails. With OpenGL
// selected, the next start then finds it and moves to engine 1.
TEST_F(DisplayTest, ADisplayThatDoesNotOpenEndsTheRunWithItsReasonLogged) {
  hl.graphics->refuse_display = "Couldn't find matching GLX visual";
  try {
    ChangeRes();
    // Reached only if ChangeRes returns; the expected way out is the ExitRequest caught below.
    ADD_FAILURE() << "the run went on without a display";
  } catch (const platform::ExitRequest& exit) {
    EXPECT_EQ(exit.code, 1);
  }
  EXPECT_EQ(CountLogged("\tCould not open the display. (Couldn't find matching GLX visual)"), 1);
  EXPECT_EQ(platform::FileType("crash.dat"), 1) << "the next start tries the next engine";
}

TEST_F(DisplayTest, UnknownEngineKeepsTheCurrentOneAndLogsNone) {
  hl.graphics->SetGraphicsDriver(2);
  SetOption(kOptEngine, 7);
  platform::CreateEmptyFile("crash.dat");
  ChangeRes();
  EXPECT_EQ(hl.graphics->GraphicsDriver(), 2);
  EXPECT_EQ(Settings.Options[kOptEngine], 7);
  for (const char* line : {"\tUsing OpenGL Driver", "\tUsing DirectX 9 Driver",
                           "\tUsing DirectX 7 Driver"}) {
    EXPECT_EQ(CountLogged(line), 0) << line;
  }
}

TEST_F(DisplayTest, GuardFileExistsOnlyWhileTheDisplayOpensAndLoads) {
  int seen_with_guard = 0, seen = 0;
  auto* sys = hl.system;
  hl.graphics->on_flip = [&](int) {
    sys->now_ms += 100;
    ++seen;
    seen_with_guard += platform::FileType(files + GameFolder() + "crash.dat") == 1;
  };
  ChangeRes();
  EXPECT_GT(seen, 0);
  EXPECT_EQ(seen_with_guard, seen);
  EXPECT_EQ(platform::FileType("crash.dat"), 0);
}

TEST_F(DisplayTest, FullScreenTakesTheDeepestModeOrFallsBackToAWindow) {
  const struct {
    std::vector<DisplayMode> modes;
    int fullscreen, depth;
    bool refused;
  } cases[] = {
      {{{1024, 768, 16, 60}, {1024, 768, 32, 60}}, 1, 32, false},
      {{{1024, 768, 24, 60}, {1024, 768, 16, 60}}, 1, 24, false},
      {{{1024, 768, 16, 75}}, 1, 16, false},
      {{{1024, 768, 8, 60}}, 1, 0, true},
      {{{1024, 768, 32, 60}}, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    ResetCommentState();
    SetOption(kOptSlowSystem, 0);  // the slow engine test of the previous case set it
    hl.graphics->modes = c.modes;
    SetOption(kOptFullScreen, c.fullscreen);
    Request(1024, 768);
    ChangeRes();
    EXPECT_EQ(hl.graphics->last_depth, c.depth);
    EXPECT_EQ(CountComments(kFullScreenRefused), c.refused ? 1 : 0);
    EXPECT_EQ(Settings.Options[kOptFullScreen], c.fullscreen);  // the next change tries again
    EXPECT_TRUE(LogHasInOrder({"\tResolution : 1024x768," + std::to_string(c.depth)}));
  }
}

TEST_F(DisplayTest, FullScreenAtASizeNoModeOffersOpensAWindow) {
  hl.graphics->modes = {{1024, 768, 32, 60}};
  SetOption(kOptFullScreen, 1);
  ChangeRes();  // 800 x 600 was asked for and is not listed
  EXPECT_EQ(hl.graphics->last_depth, 0);
  EXPECT_EQ(hl.graphics->DisplayWidth(), 800);
  EXPECT_EQ(CountComments(kFullScreenRefused), 1);
}

TEST_F(DisplayTest, FirstChangeLogsItsStepsAroundTheLoading) {
  ChangeRes();
  const std::string rule = "-=-=-=-=-=-=-=-=-=-=-=-=-=-";
  const auto lines = LogLines();
  // Copying the first six lines below would run past the end of a shorter log.
  ASSERT_GE(lines.size(), 6u);
  const std::vector<std::string> head(lines.begin(), lines.begin() + 6);
  EXPECT_EQ(head, (std::vector<std::string>{"", rule, "Applying Graphical Settings",
                                            "\tUsing OpenGL Driver", "\tResolution : 800x600,0",
                                            ""}));
  EXPECT_TRUE(LogHasInOrder({"Applying Graphical Settings", "Loading : Common Objects",
                             "Sounds loaded", "Starting Engine Test", "Test Complete", rule}));
  // The log may end in an empty line; the closing rule is then the line before it.
  EXPECT_EQ(lines.back().empty() ? lines.end()[-2] : lines.back(), rule);
  EXPECT_EQ(CountLogged("\tChanged Graphics Mode ingame."), 0);
  EXPECT_EQ(Display.FirstRun, 1);
  EXPECT_EQ(hl.graphics->opens, 1);
}

TEST_F(DisplayTest, SecondChangeClosesTheDisplaySavesScoresAndReloadsEverything) {
  ResetScoreState();
  GetUniqueKey();
  asset_fixture::WriteAssets(files, {1, 2});
  ChangeRes();
  SaveScores();  // the score file as start-up found it: no games yet
  const int jingle = Sound.Channel[kJingleChannel];
  const int sounds = hl.audio->sounds_loaded();
  EXPECT_EQ(Assets.MainFont, "SVBasicManual");

  // A game finished since start-up lives only in memory until the file is written.
  auto played = std::make_shared<Scores>();
  played->Name = "Played since start";
  played->Score = 4321;
  AddRecord(played);

  Request(1024, 768);
  ChangeRes();
  EXPECT_EQ(CountLogged("\tChanged Graphics Mode ingame."), 1);
  EXPECT_EQ(hl.graphics->opens, 2);
  // The list was written before the reload read the file again, so the game is kept.
  ASSERT_EQ(Scoreboard.Highscores.size(), 1u);
  EXPECT_EQ(Scoreboard.Highscores.front()->Name, "Played since start");
  EXPECT_EQ(Scoreboard.Highscores.front()->Score, 4321);
  // Every asset is back, loaded for the new display (fonts for 1024 pixels).
  EXPECT_EQ(Assets.MainFont, "November");
  auto& g = platform::Gfx();
  g.SetImageFont(Assets.Font[kFontMain24]);
  EXPECT_GT(g.TextWidth("Reloaded"), 0);
  EXPECT_EQ(g.ImageFrames(Assets.CommonIconsF), icons::kFrames);
  EXPECT_EQ(g.ImageFrames(Assets.Wah), 8);
  EXPECT_EQ(g.ImageFrames(Assets.BG), 8);
  EXPECT_NE(Assets.gamelogo, 0);
  EXPECT_NE(Sound.sfx[2], 0);
  EXPECT_EQ(hl.audio->sounds_loaded(), sounds);
  EXPECT_EQ(Sound.Channel[kJingleChannel], jingle);  // no second jingle
  EXPECT_EQ(platform::CurrentDir(), files + GameFolder());
}

TEST_F(DisplayTest, ASecondChangeWhoseSaveFailsKeepsTheGamesInMemory) {
  ResetScoreState();
  GetUniqueKey();
  asset_fixture::WriteAssets(files, {1, 2});
  ChangeRes();
  ASSERT_TRUE(SaveScores());  // the score file as start-up found it: no games yet
  auto played = std::make_shared<Scores>();
  played->Name = "Played since start";
  AddRecord(played);
  SetMyName("Played since start");
  // The folder no longer takes a new score file (a full disk would do the same).
  std::filesystem::create_directory(files + GameFolder() + "nuscores.dat.tmp");

  Request(1024, 768);
  ChangeRes();
  ASSERT_EQ(Scoreboard.Highscores.size(), 1u);
  EXPECT_EQ(Scoreboard.Highscores.front()->Name, "Played since start");
  EXPECT_EQ(Account.MyName, "Played since start");
  EXPECT_EQ(CountLogged("Scores could not be saved"), 1);
  EXPECT_EQ(CountLogged("Scores kept in memory: the score file is older"), 1);

  // Once the folder takes the file again, the next change saves and reloads as usual.
  std::filesystem::remove(files + GameFolder() + "nuscores.dat.tmp");
  Request(800, 600);
  ChangeRes();
  ASSERT_EQ(Scoreboard.Highscores.size(), 1u);
  EXPECT_EQ(Scoreboard.Highscores.front()->Name, "Played since start");
  EXPECT_EQ(CountLogged("Scores kept in memory: the score file is older"), 1);
}

}  // namespace
