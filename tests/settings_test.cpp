// "Setup.ini": the writer's exact layout, the reader's rules, and hostile files.
#include "state/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "functions/joy_codes.h"
#include "functions/setup_file.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "state/app.h"
#include "support/fixture.h"

namespace {

using testing_support::HeadlessTest;
using testing_support::ReadText;

// Each test starts from the default settings with its own changes on top. The reader tests put a
// file in place with WriteSetup and call ReadSetup; the writer tests check SetupLines or the file
// SaveIni leaves.
class SetupFile : public HeadlessTest {
 protected:
  void SetUp() override {
    // The base set-up has to be called by hand because this override replaces it; the defaults go
    // on top of whatever it leaves.
    HeadlessTest::SetUp();
    SetDefaultSettings();
  }
  void WriteSetup(const std::string& text) {
    // Binary mode keeps "\r\n" and junk bytes as given. The stream is a temporary, so it is
    // flushed and closed at the end of this statement, before any ReadSetup opens the file.
    std::ofstream(scratch + "Setup.ini", std::ios::binary) << text;
  }
};

TEST_F(SetupFile, DefaultsAreWrittenExactlyWithCrLf) {
  SetAuxDrivers({"pulseaudio", "alsa"});
  SaveIni();
  const std::string want =
      "[Graphics]\r\nFullscreen = False\r\nGFX Engine = OpenGL\r\nWidth=800\r\nHeight=600\r\n"
      "\r\n[Audio]\r\nMaster = 50\r\nSound = 50\r\nMusic = 50\r\nAudioDriver = pulseaudio\r\n"
      "; AudioDriver = pulseaudio\r\n; AudioDriver = alsa\r\n\r\n[Controls]\r\n"
      "Key=0,38\r\nKey=3,37\r\nKey=5,39\r\nKey=8,40\r\nKey=10,90\r\nKey=11,88\r\nKey=12,67\r\n"
      "Key=13,86\r\n";
  EXPECT_EQ(ReadText(scratch + "Setup.ini"), want);
  EXPECT_EQ(platform::FileType(scratch + "Setup.ini.tmp"), 0);
}

TEST_F(SetupFile, OptionalLinesFollowTheirSlots) {
  SetOption(kOptFullScreen, 1);
  SetOption(kOptEngine, 2);
  SetOption(kOptSlowSystem, 1);
  SetControl(100, 55);  // the spare slot is never saved
  auto lines = SetupLines();
  EXPECT_EQ(lines[1], "Fullscreen = True");
  EXPECT_EQ(lines[2], "GFX Engine = DX7");
  EXPECT_EQ(lines[5],
            "ESS=1 ; This is a slow system, and things must run a wee bit slower for it.  Awww..");
  SetOption(kOptFullScreen, 5);
  SetOption(kOptEngine, 9);
  lines = SetupLines();
  EXPECT_EQ(lines[1], "Width=800");  // nothing for values the writer has no text for
  EXPECT_EQ(lines.back(), "Key=13,86");
}

TEST_F(SetupFile, RoundTripRestoresEverySavedSlot) {
  SetAuxDrivers({"alsa", "pulseaudio", "dummy"});
  const struct {
    int slot, value;
  } values[] = {{kOptFullScreen, 1},   {kOptEngine, 1},      {kOptWidth, 1920},
                {kOptHeight, 1080},    {kOptSlowSystem, 1},  {kOptMasterVolume, 70},
                {kOptSoundVolume, 20}, {kOptMusicVolume, 0}, {kOptAudioDriver, 2}};
  for (const auto& v : values) SetOption(v.slot, v.value);
  SetControl(kSlotUp, vk::W);
  SetControl(kSlotLeft, 0);
  SetControl(2 * kSlotsPerPlayer + kSlotRight, JoyCode(1, joy::kYHigh));
  SaveIni();
  const SettingsState saved = Settings;

  ResetSettingsState();
  SetDefaultSettings();
  EXPECT_TRUE(ReadSetup());
  for (const auto& v : values) EXPECT_EQ(Settings.Options[v.slot], saved.Options[v.slot]) << v.slot;
  // An unbound control is not saved: it reads back as its default.
  for (int k = 0; k < 100; ++k)
    EXPECT_EQ(Settings.KeyV[k], k == kSlotLeft ? vk::Left : saved.KeyV[k]) << k;
}

// Slow-system mode remembers who set it: the engine test's verdict is measured again at the
// next start, the player's choice is not. A file of an earlier version has no such line,
// and its mode counts as the test's.
TEST_F(SetupFile, SlowSystemModeKeepsWhoChoseIt) {
  const std::string ess =
      "ESS=1 ; This is a slow system, and things must run a wee bit slower for it.  Awww..";
  const struct {
    int slow;
    bool chosen;
    const char* by_line;  // nullptr: none written
  } cases[] = {
      {1, true, "ESS By = Player"},
      {1, false, "ESS By = Engine Test"},
      {0, true, nullptr},
  };
  for (const auto& c : cases) {
    SetDefaultSettings();
    SetOption(kOptSlowSystem, c.slow);
    SetSlowSystemChosen(c.chosen);
    const auto lines = SetupLines();
    const bool has_by = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                          return l.rfind("ESS By", 0) == 0;
                        }) != lines.end();
    EXPECT_EQ(has_by, c.by_line != nullptr) << c.slow << c.chosen;
    if (c.by_line) {
      ASSERT_GE(lines.size(), 7u);
      EXPECT_EQ(lines[5], ess);
      EXPECT_EQ(lines[6], c.by_line);
    }
    SaveIni();
    ResetSettingsState();
    SetDefaultSettings();
    ReadSetup();
    EXPECT_EQ(Settings.Options[kOptSlowSystem], c.slow);
    EXPECT_EQ(Settings.SlowSystemChosen, c.slow == 1 && c.chosen) << c.slow << c.chosen;
  }

  SetDefaultSettings();
  WriteSetup("[Graphics]\r\nWidth=800\r\n" + ess + "\r\n");
  ReadSetup();
  EXPECT_EQ(Settings.Options[kOptSlowSystem], 1);
  EXPECT_FALSE(Settings.SlowSystemChosen);
}

TEST_F(SetupFile, HandEditsTheReaderAccepts) {
  SetAuxDrivers({"FreeAudio", "DirectSound"});
  WriteSetup(
      "fullscreen = on\nFullscreen = False\ngfxengine=dx9\nWIDTH = -1024\nheight=768abc\n"
      "ess\nKey=0,87\nKey=100,87\nKey=-5,-65\nMaster=-30\naudiodriver = DirectSound\n"
      "; comment = 5\n\n[Audio]\n");
  EXPECT_TRUE(ReadSetup());
  const int* o = Settings.Options;
  EXPECT_EQ(o[kOptFullScreen], 1);  // a later False does not switch full screen off
  EXPECT_EQ(o[kOptEngine], 1);
  EXPECT_EQ(o[kOptWidth], 1024);
  EXPECT_EQ(o[kOptHeight], 768);
  EXPECT_EQ(o[kOptSlowSystem], 1);
  EXPECT_EQ(Settings.KeyV[kSlotUp], vk::W);
  EXPECT_EQ(Settings.KeyV[kSlotRight], vk::A);  // Key=-5,-65
  EXPECT_EQ(o[kOptMasterVolume], 30);
  EXPECT_EQ(o[kOptAudioDriver], 1);
}

TEST_F(SetupFile, AudioDriverLinesAndTheAutomaticChoice) {
  struct Case {
    std::vector<std::string> drivers;
    std::string setup;
    int want;
    bool chosen;
  };
  const Case cases[] = {
      {{"FreeAudio", "OpenAL", "DirectSound"}, "", 2, false},
      {{"FreeAudio", "OpenAL"}, "", 0, false},
      {{"OpenAL Generic", "FreeAudio"}, "", 0, false},
      {{"DirectSound", "x", "DirectSound 2"}, "", 2, false},
      {{"pulseaudio", "alsa"}, "", 0, false},
      {{"pulseaudio", "alsa"}, "AudioDriver = alsa", 1, true},
      {{"pulseaudio", "alsa"}, "AudioDriver = ALSA", 0, true},  // compared with its case
      {{"alsa", "alsa"}, "AudioDriver = alsa", 1, true},        // the last equal name wins
      {{}, "", 0, false},
  };
  for (const auto& c : cases) {
    SetOption(kOptAudioDriver, 0);
    SetAuxDrivers(c.drivers);
    WriteSetup(c.setup);
    const bool chosen = ReadSetup();
    if (!chosen) ChooseAudioDriver();
    EXPECT_EQ(chosen, c.chosen) << c.setup;
    EXPECT_EQ(Settings.Options[kOptAudioDriver], c.want) << c.setup << " / " << c.drivers.size();
  }
}

TEST_F(SetupFile, HostileFilesNeverBreakTheReader) {
  std::string junk;
  for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 131 + 7) % 256);
  const std::string cases[] = {
      junk,
      "Width=" + std::string(100000, '9') + "\r\n",
      "Key=" + std::string(300000, '1') + ",5\n",
      "Key=5\nKey=,\nKey=\nKey=99999999999,3\nKey=2147483648,1\n",
      "Height=-2147483648\nMaster=99999999999\nSound=-9999\n",
      std::string(1 << 20, '=') + "\n",
      "AUDIODRIVER\n=\n==\n",
  };
  for (const auto& text : cases) {
    ResetSettingsState();
    SetDefaultSettings();
    WriteSetup(text);
    ReadSetup();
    for (int v : Settings.Options) EXPECT_GE(v, 0);
    EXPECT_LE(Settings.Options[kOptMasterVolume], 100);
    EXPECT_LE(Settings.Options[kOptSoundVolume], 100);
  }
}

TEST_F(SetupFile, KeyWithoutACommaUsesTheNumberForBoth) {
  WriteSetup("Key=7\n");
  ReadSetup();
  EXPECT_EQ(Settings.KeyV[7], 7);
}

TEST_F(SetupFile, MissingFileKeepsDefaultsAndEmptyFileIsReadQuietly) {
  EXPECT_FALSE(ReadSetup());
  EXPECT_EQ(Settings.Options[kOptWidth], 800);
  WriteSetup("");
  // False again, as for the missing file: the result only tells that no driver was named.
  EXPECT_FALSE(ReadSetup());
  EXPECT_EQ(Settings.Options[kOptWidth], 800);
}

TEST_F(SetupFile, SaveFromTheGameFolderWritesBesideIt) {
  MakeGameTree(false);
  ASSERT_TRUE(platform::ChangeDir(scratch + "Files/"));
  ASSERT_TRUE(EnterGameFolder());
  SaveIni();
  EXPECT_EQ(platform::CurrentDir(), scratch + "Files/" + GameFolder());
  EXPECT_NE(ReadText(scratch + "Files/Setup.ini").find("[Controls]"), std::string::npos);
  EXPECT_EQ(platform::FileType(scratch + "Files/" + GameFolder() + "Setup.ini"), 0);
}

// Where the setup file goes depends on what start-up did, not on folder names.
TEST_F(SetupFile, SaveGoesWhereStartUpEnteredTheGameFolderFrom) {
  namespace fs = std::filesystem;
  // The game folder is a link to a folder with another name elsewhere.
  fs::create_directories(scratch + "linked/Files");
  fs::create_directories(scratch + "elsewhere/game");
  const std::string link = scratch + "linked/Files/" + GameFolder();  // made without its "/"
  fs::create_directory_symlink(scratch + "elsewhere/game", link.substr(0, link.size() - 1));
  ASSERT_TRUE(platform::ChangeDir(scratch + "linked/Files/"));
  ASSERT_TRUE(EnterGameFolder());
  SaveIni();
  EXPECT_EQ(platform::FileType(scratch + "linked/Files/Setup.ini"), 1);
  EXPECT_EQ(platform::FileType(scratch + "elsewhere/game/Setup.ini"), 0);
  EXPECT_EQ(platform::FileType(scratch + "elsewhere/Setup.ini"), 0);
  EXPECT_EQ(platform::CurrentDir(), scratch + "elsewhere/game/");

  // A start folder that only carries the game folder's name, with no game folder inside.
  ResetAppState();
  fs::create_directories(scratch + "plain/" + GameFolder());
  ASSERT_TRUE(platform::ChangeDir(scratch + "plain/" + GameFolder()));
  EXPECT_FALSE(EnterGameFolder());
  SaveIni();
  EXPECT_EQ(platform::FileType(scratch + "plain/" + GameFolder() + "Setup.ini"), 1);
  EXPECT_EQ(platform::FileType(scratch + "plain/Setup.ini"), 0);
}

TEST_F(SetupFile, UnwritableFolderIsSkippedSilently) {
  MakeGameTree(false);
  std::ofstream(scratch + "Files/Setup.ini") << "Width=1024\r\n";
  ASSERT_TRUE(platform::ChangeDir(scratch + "Files/"));
  ASSERT_TRUE(EnterGameFolder());
  ASSERT_EQ(::chmod((scratch + "Files").c_str(), 0555), 0);
  SaveIni();
  ::chmod((scratch + "Files").c_str(), 0755);
  if (::geteuid() != 0) {
    EXPECT_EQ(ReadText(scratch + "Files/Setup.ini"), "Width=1024\r\n");
  }
  EXPECT_EQ(platform::CurrentDir(), scratch + "Files/" + GameFolder());
}

}  // namespace

// The Ghost choice: the own best unless the file says "Off" or "Leader" (any letter case); the
// writer keeps either under [Game] and writes nothing for the default.
TEST_F(SetupFile, TheGhostLineKeepsTheChoiceAndFallsBackToTheOwnBest) {
  const struct {
    const char* file;
    int before, after;  // slot kOptGhost before the file is read, and after
  } cases[] = {
      {"[Game]\r\nGhost = Off\r\n", 0, 1},
      {"ghost=OFF\r\n", 0, 1},
      {"[Game]\r\nGhost = On\r\n", 1, 0},
      {"Ghost = maybe\r\n", 1, 0},
      {"Ghost =\r\n", 1, 0},
      {"Ghost = Off ; quiet\r\n", 1, 0},
      {"[Audio]\r\nMaster = 20\r\n", 0, 0},
      {"[Game]\r\nGhost = Leader\r\n", 0, 2},
      {"ghost=leader\r\n", 1, 2},
      {"Ghost = Leaders\r\n", 2, 0},
      {"[Audio]\r\nMaster = 20\r\n", 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    SetOption(kOptGhost, c.before);
    WriteSetup(c.file);
    ReadSetup();
    EXPECT_EQ(Settings.Options[kOptGhost], c.after);
  }

  const auto has = [](const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  SetOption(kOptGhost, 0);
  EXPECT_FALSE(has(SetupLines(), "[Game]"));
  EXPECT_FALSE(has(SetupLines(), "Ghost = Off"));
  SetOption(kOptGhost, 1);
  SetGuideOffered(true);
  const std::vector<std::string> lines = SetupLines();
  const auto game = std::find(lines.begin(), lines.end(), "[Game]");
  ASSERT_NE(game, lines.end());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Game]"), 1);
  EXPECT_TRUE(has(lines, "Guide = Offered"));
  EXPECT_GT(std::find(lines.begin(), lines.end(), "Ghost = Off"), game);

  SaveIni();
  ResetSettingsState();
  SetDefaultSettings();
  ReadSetup();
  EXPECT_EQ(Settings.Options[kOptGhost], 1);
  EXPECT_TRUE(Settings.GuideOffered);

  SetOption(kOptGhost, kGhostLeader);
  EXPECT_TRUE(has(SetupLines(), "Ghost = Leader"));
  EXPECT_FALSE(has(SetupLines(), "Ghost = Off"));
  SaveIni();
  ResetSettingsState();
  SetDefaultSettings();
  ReadSetup();
  EXPECT_EQ(Settings.Options[kOptGhost], kGhostLeader);
}
