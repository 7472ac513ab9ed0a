// Where the game writes: beside its data when it may (a build tree), in the player's own
// folder when the data is installed or read-only, with the same names and private modes.
#include "platform/user_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "asset_fixture.h"
#include "functions/display.h"
#include "functions/scores.h"
#include "functions/setup_file.h"
#include "platform/files.h"
#include "state/app.h"
#include "state/debug_log.h"
#include "state/settings.h"
#include "support/fixture.h"

namespace {

using testing_support::ReadText;

// Sets (or, with nullopt, removes) an environment variable for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied into a string before the change, because setenv and unsetenv may invalidate the
    // pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Permission bits of a path, or -1 when stat fails, so a missing file never matches an expected
// mode.
int Mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

class WriteFolderChoice : public testing_support::HeadlessTest {};

TEST_F(WriteFolderChoice, DataFolderWhenWritableElseThePlayersOwn) {
  const std::string data = scratch + "Files/";
  const std::string home = scratch + "home";
  ASSERT_TRUE(platform::CreateDir(data));
  ASSERT_TRUE(platform::CreateDir(home));
  const struct {
    const char* what;
    bool installed;
    std::optional<std::string> xdg;
    std::string expected;
  } cases[] = {
      {"a build tree writes beside its data", false, std::nullopt, data},
      {"installed: the default under home", true, std::nullopt,
       home + "/.local/share/vornic/"},
      {"installed: XDG_DATA_HOME", true, scratch + "xdg", scratch + "xdg/vornic/"},
      {"installed: XDG_DATA_HOME with a slash", true, scratch + "xdg2/", scratch + "xdg2/vornic/"},
      {"installed: a relative XDG_DATA_HOME is ignored", true, std::string("rel"),
       home + "/.local/share/vornic/"},
      {"installed: an empty XDG_DATA_HOME is ignored", true, std::string(""),
       home + "/.local/share/vornic/"},
  };
  ScopedEnv h("HOME", home);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Lives for one pass of the loop, so each case starts from the original variable and not from
    // the previous case's value.
    ScopedEnv x("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(platform::ChooseWriteFolder(data, c.installed, "vornic"), c.expected);
    // Only the player's own folder must be private; the data folder was made by CreateDir and
    // keeps the mode it got there.
    if (c.installed) {
      EXPECT_EQ(Mode(c.expected), 0700);
    }
  }
  // SetUp made the scratch folder the current one, so a relative value, if followed, would have
  // created "rel" here.
  EXPECT_EQ(platform::FileType(scratch + "rel"), 0);
}

TEST_F(WriteFolderChoice, AReadOnlyDataFolderIsNotWritten) {
  // Permission bits do not stop root, so the read-only folder below would still count as writable.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  const std::string data = scratch + "Files/";
  ASSERT_TRUE(platform::CreateDir(data));
  ASSERT_EQ(::chmod(data.c_str(), 0555), 0);
  ScopedEnv x("XDG_DATA_HOME", scratch + "xdg");
  EXPECT_EQ(platform::ChooseWriteFolder(data, false, "vornic"), scratch + "xdg/vornic/");
  ::chmod(data.c_str(), 0755);
}

TEST_F(WriteFolderChoice, MissingParentsArePrivateAndAnExistingFolderKeepsItsMode) {
  const std::string deep = scratch + "a/b/c";
  // With a trailing slash here and without one further down: both spellings must work.
  ASSERT_TRUE(platform::CreatePrivateDir(deep + "/"));
  for (const std::string& d : {scratch + "a", scratch + "a/b", deep}) EXPECT_EQ(Mode(d), 0700) << d;
  // 0750 differs from the 0700 given to new folders, so a second call that reset the mode would
  // show.
  ASSERT_EQ(::chmod(deep.c_str(), 0750), 0);
  EXPECT_TRUE(platform::CreatePrivateDir(deep));
  EXPECT_EQ(Mode(deep), 0750);
  std::ofstream(scratch + "plain") << "x";
  // A plain file in the way is a failure, both as the folder itself and as a parent of it.
  EXPECT_FALSE(platform::CreatePrivateDir(scratch + "plain"));
  EXPECT_FALSE(platform::CreatePrivateDir(scratch + "plain/sub"));
}

TEST_F(WriteFolderChoice, NoHomeAndNoXdgGivesNoFolderOnlyWhenThePasswordFileHasNone) {
  ScopedEnv x("XDG_DATA_HOME", std::nullopt);
  ScopedEnv h("HOME", std::nullopt);
  // The password database's home stands in for a missing $HOME.
  const std::string own = platform::UserDataFolder("vornic");
  // The answer depends on the machine's account entry, so an empty result is accepted too;
  // otherwise the last 21 characters, the length of the suffix, are compared.
  if (!own.empty()) {
    EXPECT_EQ(own.substr(own.size() - 21), "/.local/share/vornic/");
  }
}

// The files of a run, written apart from a data folder that stays untouched.
class WritingApart : public asset_fixture::GameFolderTest {
 protected:
  // The order matters: the base sets up the scratch folder that `own` is built from, and
  // WriteApart must redirect writing before the log is opened, or the log would go to the data
  // folder.
  void SetUp() override {
    GameFolderTest::SetUp();
    own = scratch + "home/.local/share/vornic/";
    ASSERT_TRUE(platform::CreatePrivateDir(own));
    ASSERT_TRUE(WriteApart(own));
    OpenDebugLog();
    GetUniqueKey();
  }
  // Ends with a slash, so file names are appended directly.
  std::string own;
};

TEST_F(WritingApart, EveryFileGoesToThePlayersFolderUnderItsUsualName) {
  EXPECT_EQ(Mode(own + GameFolder()), 0700);
  Debug("a line");
  SetDefaultSettings();
  SetOption(kOptSoundVolume, 37);
  SaveIni();
  auto r = std::make_shared<Scores>();
  r->Score = 4321;
  r->Name = "Ann";
  AddRecord(r);
  ASSERT_TRUE(SaveScores());

  EXPECT_NE(ReadText(own + "Debug.txt").find("a line\r\n"), std::string::npos);
  EXPECT_NE(ReadText(own + "Setup.ini").find("[Graphics]"), std::string::npos);
  EXPECT_EQ(Mode(own + GameFolder() + "nuscores.dat"), 0600);
  for (const std::string& name :
       {std::string("Setup.ini"), GameFolder() + "Setup.ini", GameFolder() + "nuscores.dat"}) {
    EXPECT_EQ(platform::FileType(files + name), 0) << name;
  }
  // The data folder's old log is left as it was (the fixture opened it first).
  EXPECT_EQ(ReadText(files + "Debug.txt").find("a line"), std::string::npos);
  EXPECT_EQ(platform::CurrentDir(), files + GameFolder());

  // And they are read back from there.
  SetOption(kOptSoundVolume, 0);
  ReadSetup();
  EXPECT_EQ(Settings.Options[kOptSoundVolume], 37);
  ResetScoreState();
  LoadScores();
  ASSERT_EQ(Scoreboard.Highscores.size(), 1u);
  EXPECT_EQ(Scoreboard.Highscores.front()->Name, "Ann");
}

TEST_F(WritingApart, ADamagedScoreFileIsKeptBesideIt) {
  std::ofstream(own + GameFolder() + "nuscores.dat", std::ios::binary) << "not scrambled\r\nat all\r\n";
  LoadScores();
  ASSERT_TRUE(SaveScores());
  EXPECT_EQ(ReadText(own + GameFolder() + "nuscores.dat.bad"), "not scrambled\r\nat all\r\n");
  EXPECT_EQ(Mode(own + GameFolder() + "nuscores.dat.bad"), 0600);
  EXPECT_EQ(platform::FileType(files + GameFolder() + "nuscores.dat.bad"), 0);
}

TEST_F(WritingApart, TheCrashGuardLivesInThePlayersFolder) {
  SetOption(kOptWidth, 800);
  SetOption(kOptHeight, 600);
  auto* sys = hl.system;
  int seen = 0, seen_with_guard = 0;
  hl.graphics->on_flip = [&](int) {
    sys->now_ms += 100;
    ++seen;
    seen_with_guard += platform::FileType(own + GameFolder() + "crash.dat") == 1;
  };
  // A guard left by a crash of this player's last start makes this one leave OpenGL.
  ASSERT_TRUE(platform::CreateEmptyFile(own + GameFolder() + "crash.dat"));
  SetOption(kOptEngine, platform::kEngineOpenGL);
  ChangeRes();
  EXPECT_EQ(Settings.Options[kOptEngine], platform::kEngineAccelerated);
  EXPECT_GT(seen, 0);
  EXPECT_EQ(seen_with_guard, seen);
  EXPECT_EQ(platform::FileType(own + GameFolder() + "crash.dat"), 0);
  EXPECT_EQ(platform::FileType(files + GameFolder() + "crash.dat"), 0);
}

}  // namespace
