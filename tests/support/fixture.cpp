#include "support/fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "functions/assets.h"
#include "game/play.h"
#include "main/reset.h"
#include "main/shell.h"
#include "platform/files.h"
#include "state/app.h"
#include "state/debug_log.h"

namespace fs = std::filesystem;

namespace testing_support {

void HeadlessTest::SetUp() {
  char templ[] = "/tmp/vornic-test-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  scratch = std::string(templ) + "/";
  ASSERT_TRUE(platform::ChangeDir(scratch));
  ResetAllState();
  // Games scripted by their frames step from the first one; the overview's tests turn it on.
  SetLevelOverviews(false);
  hl = platform::headless::Install();
}

void HeadlessTest::TearDown() {
  CloseDebugLog();
  platform::Uninstall();
  platform::ChangeDir("/tmp");
  std::error_code ec;
  fs::remove_all(scratch, ec);
}

void HeadlessTest::MakeGameTree(bool with_assets) {
  const fs::path files = fs::path(scratch) / "Files";
  fs::create_directories(files / "Common");
  fs::create_directories(files / GameFolder());
  if (with_assets) {
    fs::copy(fs::path(VORNIC_SOURCE_DIR) / "assets" / "Files", files,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
}

void HeadlessTest::OpenDisplayWithFonts() {
  auto& g = platform::Gfx();
  g.OpenDisplay(800, 600, 0, 60);
  const std::string dir = scratch + "Files/Common/";
  AssetState fonts = Assets;
  for (int n = 1; n <= 13; ++n)
    fonts.Font[n] = g.LoadFont(dir + "SVBasicManual.ttf", 16 + n, true);
  for (int n = 0; n < 30; ++n)
    fonts.Fontb[n] = g.LoadFont(dir + "Blue Highway.ttf", 12 + n % 10 * 4, true);
  UseStandIns(fonts);
}

int WholeRunTest::Run() {
  try {
    RunGame();
  } catch (const platform::ExitRequest& exit) {
    return exit.code;
  }
  // RunGame returned without an ExitRequest, so there is no code to report.
  return -1;
}

void UseTableIcons() {
  auto& g = platform::Gfx();
  AssetState stand_ins;
  stand_ins.CommonIconsF = g.CreateImage(icons::kSize, icons::kSize, icons::kFrames, 0);
  stand_ins.BadgeIcons = g.CreateImage(64, 64, 16, 0);
  UseStandIns(stand_ins);
}

std::string ReadText(const std::string& path) {
  auto bytes = platform::ReadBytes(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace testing_support
