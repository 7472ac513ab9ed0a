// Asset loading: the font table by screen width, font selection, the full load with its log,
// the first-run jingle, sound-effect gaps, and missing or damaged files.
#include "functions/assets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "asset_fixture.h"
#include "functions/display.h"
#include "functions/sound.h"
#include "state/app.h"
#include "state/settings.h"

namespace {

using asset_fixture::GameFolderTest;

TEST(FontPlan, FaceAndSizesFollowTheScreenWidth) {
  struct Case {
    int scrw;
    const char* main;
    int font1, font2, font5, fontb5, fontb28;
  };
  // Font 1 is 24 x A, font 2 16 x B, font 5 96 x A, Fontb step 5 is 40 x A (48 at 1.2: the
  // product is taken in single precision), Fontb 28 is the title face at 96 x A.
  const Case cases[] = {
      {800, "SVBasicManual", 28, 22, 115, 48, 115},
      {1024, "November", 24, 16, 96, 40, 96},
      {900, "November", 24, 16, 96, 40, 96},
      {850, "November", 28, 22, 115, 48, 115},
      {640, "SVBasicManual", 28, 22, 115, 48, 115},
      {600, "SVBasicManual", 28, 22, 115, 48, 115},
      {512, "SVBasicManual", 36, 32, 144, 60, 144},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scrw);
    const FontPlan plan = PlanFonts(c.scrw);
    const std::string main = std::string(c.main) + ".ttf";
    EXPECT_EQ(plan.MainFont, c.main);
    EXPECT_EQ(plan.Font[kFontMain24].file, main);
    EXPECT_EQ(plan.Font[kFontMain24].size, c.font1);
    EXPECT_EQ(plan.Font[kFontMain16].size, c.font2);
    EXPECT_EQ(plan.Font[kFontSub96].file, "Blue Highway.ttf");
    EXPECT_EQ(plan.Font[kFontSub96].size, c.font5);
    EXPECT_EQ(plan.Fontb[5].file, main);
    EXPECT_EQ(plan.Fontb[5].size, c.fontb5);
    EXPECT_EQ(plan.Fontb[28].file, "Acknowledge TT QVX.ttf");
    EXPECT_EQ(plan.Fontb[28].size, c.fontb28);
    // The title face's own entries are never scaled.
    EXPECT_EQ(plan.Font[kFontTitle112].size, 112);
    EXPECT_EQ(plan.Font[kFontTitle20].size, 20);
  }
}

TEST(FontPlan, OnlyTheListedEntriesAreLoaded) {
  const FontPlan plan = PlanFonts(800);
  EXPECT_TRUE(plan.Font[0].file.empty());
  for (int i = 1; i <= 13; ++i) EXPECT_FALSE(plan.Font[i].file.empty()) << i;
  for (int i = 14; i < 20; ++i) EXPECT_TRUE(plan.Font[i].file.empty()) << i;
  for (int i = 0; i < 100; ++i) {
    const bool used = i < 30 && i % 10 <= 8;
    EXPECT_EQ(plan.Fontb[i].file.empty(), !used) << i;
  }
  const int steps[9] = {8, 12, 18, 24, 32, 40, 52, 64, 96};
  for (int s = 0; s <= 8; ++s) {
    EXPECT_EQ(plan.Fontb[10 + s].size, static_cast<int>(static_cast<float>(steps[s]) * 1.2f));
  }
}

class AssetsTest : public GameFolderTest {};

TEST_F(AssetsTest, UseFontBringsFaceAndStepIntoRange) {
  AssetState fonts;
  for (int i = 0; i < 100; ++i) fonts.Fontb[i] = 1000 + i;
  UseStandIns(fonts);
  const struct {
    int f, s, entry;
  } cases[] = {{0, 9, 0}, {3, 8, 28}, {2, -1, 10}, {1, 4, 4}, {4, 3, 3}, {2, 8, 18}};
  for (const auto& c : cases) {
    UseFont(c.f, c.s);
    EXPECT_EQ(platform::Gfx().GetImageFont(), 1000 + c.entry) << c.f << "," << c.s;
  }
}

TEST_F(AssetsTest, FirstLoadFillsEveryHandleLogsItsStepsAndPlaysTheJingle) {
  asset_fixture::WriteAssets(files, {1, 2, 5});
  platform::Gfx().OpenDisplay(800, 600, 0, 60);
  LoadCommon();

  for (int i = 1; i <= 13; ++i) EXPECT_NE(Assets.Font[i], 0) << i;
  for (int face = 0; face < 3; ++face)
    for (int step = 0; step <= 8; ++step) EXPECT_NE(Assets.Fontb[face * 10 + step], 0);
  auto& g = platform::Gfx();
  EXPECT_EQ(g.ImageFrames(Assets.CommonIconsF), icons::kFrames);
  EXPECT_EQ(g.ImageFrames(Assets.CommonIcons), icons::kFrames);
  EXPECT_EQ(g.ImageWidth(Assets.CommonIcons), icons::kSize);
  EXPECT_EQ(g.ImageFrames(Assets.BadgeIcons), 16);
  EXPECT_EQ(g.ImageWidth(Assets.logo), 300);
  EXPECT_EQ(g.ImageWidth(Assets.SiteLogo), 120);
  EXPECT_NE(Assets.BadgeGet, 0);
  EXPECT_EQ(Assets.MainFont, "SVBasicManual");

  // Sound effects 3 and 4 are missing and skipped; 5 is still found after the gap.
  EXPECT_EQ(hl.audio->SoundPath(Sound.sfx[1]), "001.wav");
  EXPECT_EQ(hl.audio->SoundPath(Sound.sfx[5]), "005.wav");
  EXPECT_EQ(Sound.sfx[3], 0);
  EXPECT_EQ(Sound.sfx[4], 0);

  // The jingle plays on entry 256, and the gradient behind the loading is shown once.
  auto jingle = hl.audio->ChannelState(Sound.Channel[kJingleChannel]);
  ASSERT_TRUE(jingle.has_value());
  EXPECT_TRUE(jingle->sounding);
  EXPECT_EQ(jingle->sound, Assets.BadgeGet);
  EXPECT_EQ(hl.graphics->flips, 1);
  EXPECT_EQ(Display.FirstRun, 1);
  EXPECT_EQ(platform::CurrentDir(), files + GameFolder());

  const std::vector<std::string> expected = {
      "", "Loading : Common Objects", "", "Switching to Default Folder", "",
      "\tDefault Fonts", "\tDefault Icons", "\tLogos", "\tBadgeGet", "",
      "Switching to Game Folder", "", "Loading Sound effects", "\tSFX(1)", "\tSFX(2)",
      "\tSFX(5)", "Sounds loaded", ""};
  auto lines = LogLines();
  lines.resize(std::min(lines.size(), expected.size()));
  EXPECT_EQ(lines, expected);
}

TEST_F(AssetsTest, JingleVolumeIsEffectTimesMasterVolume) {
  asset_fixture::WriteAssets(files, {});
  SetOption(kOptMasterVolume, 50);
  SetOption(kOptSoundVolume, 40);
  LoadCommon();
  auto jingle = hl.audio->ChannelState(Sound.Channel[kJingleChannel]);
  ASSERT_TRUE(jingle.has_value());
  EXPECT_FLOAT_EQ(jingle->volume, 0.2f);
}

TEST_F(AssetsTest, LaterLoadsPlayNoJingleShowNoFrameAndReplaceTheSounds) {
  asset_fixture::WriteAssets(files, {1, 2});
  LoadCommon();
  const int loaded = hl.audio->sounds_loaded();
  const int allocated = hl.audio->channels_allocated();
  const int flips = hl.graphics->flips;

  LoadCommon();
  EXPECT_EQ(hl.graphics->flips, flips);
  EXPECT_EQ(hl.audio->channels_allocated(), allocated);
  // The old sounds were released, not kept beside the new ones.
  EXPECT_EQ(hl.audio->sounds_loaded(), loaded);
  EXPECT_NE(Sound.sfx[2], 0);

  // A sound effect removed since the last load leaves its entry empty.
  std::filesystem::remove(files + GameFolder() + "002.wav");
  LoadCommon();
  EXPECT_EQ(Sound.sfx[2], 0);
  EXPECT_EQ(hl.audio->sounds_loaded(), loaded - 1);
}

TEST_F(AssetsTest, FontsFollowTheScreenWidthOfEachLoad) {
  asset_fixture::WriteAssets(files, {});
  SetDisplaySize(1024, 768);
  LoadCommon();
  EXPECT_EQ(Assets.MainFont, "November");
  platform::Gfx().SetImageFont(Assets.Font[kFontMain24]);
  const int wide = platform::Gfx().TextHeight("Hg");
  SetDisplaySize(800, 600);
  LoadCommon();
  EXPECT_EQ(Assets.MainFont, "SVBasicManual");
  platform::Gfx().SetImageFont(Assets.Font[kFontMain24]);
  EXPECT_GT(platform::Gfx().TextHeight("Hg"), wide);  // 28 pixels instead of 24
}

TEST_F(AssetsTest, MissingAndDamagedFilesLeaveEmptyHandlesAndAreNamedInTheLog) {
  asset_fixture::WriteAssets(files, {1, 3});
  namespace fs = std::filesystem;
  const std::string common = files + "Common/", game = files + GameFolder();
  // A truncated PNG, an OGG full of garbage, a zero-byte TTF, a WAV that is only a header,
  // and a logo that is not there at all.
  auto png = asset_fixture::PngBytes(16 * 16, 16 * 4);
  png.resize(png.size() / 2);
  asset_fixture::WriteBytes(common + "icons.png", png);
  asset_fixture::WriteBytes(common + "open.ogg", std::vector<uint8_t>(4000, 0xA5));
  asset_fixture::WriteBytes(common + "SVBasicManual.ttf", {});
  asset_fixture::WriteBytes(game + "003.wav", {'R', 'I', 'F', 'F', 0, 0});
  fs::remove(common + "Kavmor.png");
  fs::remove(game + "Wah.png");
  platform::Gfx().OpenDisplay(800, 600, 0, 60);

  LoadCommon();
  LoadGameImages();

  EXPECT_EQ(Assets.CommonIconsF, 0);
  EXPECT_EQ(Assets.CommonIcons, 0);
  EXPECT_EQ(Assets.SiteLogo, 0);
  EXPECT_EQ(Assets.BadgeGet, 0);
  EXPECT_EQ(Assets.Font[kFontMain24], 0);  // the main face
  EXPECT_NE(Assets.Font[kFontSub96], 0);   // the sub face is fine
  EXPECT_EQ(Assets.Fontb[3], 0);
  EXPECT_NE(Assets.Fontb[13], 0);
  EXPECT_EQ(Assets.Wah, 0);
  EXPECT_NE(Assets.BG, 0);
  EXPECT_NE(Sound.sfx[1], 0);
  EXPECT_EQ(Sound.sfx[3], 0);
  // The jingle had nothing to play; the first load still counts as done.
  EXPECT_EQ(Display.FirstRun, 1);

  const auto lines = LogLines();
  auto count = [&lines](const std::string& s) { return std::count(lines.begin(), lines.end(), s); };
  // Named once for both strips, with the loader's reason; a missing file needs none.
  EXPECT_EQ(count("\tDamaged : icons.png (file ends early)"), 1);
  EXPECT_EQ(count("\tDamaged : open.ogg (neither a WAV nor an Ogg file)"), 1);
  EXPECT_EQ(count("\tDamaged : SVBasicManual.ttf (empty file)"), 1);
  EXPECT_EQ(count("\tMissing : Kavmor.png"), 1);
  EXPECT_EQ(count("\tDamaged : 003.wav (not a RIFF WAVE file)"), 1);
  EXPECT_EQ(count("\tSFX(3)"), 1);
  EXPECT_EQ(count("\tMissing : Wah.png"), 1);

  // Empty handles draw and play as nothing.
  auto& g = platform::Gfx();
  g.DrawImage(Assets.Wah, 10, 10, 0);
  g.SetImageFont(Assets.Font[kFontMain24]);
  g.DrawText("nothing", 0, 0);
  EXPECT_EQ(g.TextWidth("nothing"), 0);
  SetOption(kOptMasterVolume, 50);
  SetOption(kOptSoundVolume, 50);
  PlaySFX(3, 1, 1, 0);
  EXPECT_EQ(Sound.LChan, 20);
  UseFont(kFaceMain, kStep24);
  EXPECT_EQ(g.GetImageFont(), 0);
}

TEST_F(AssetsTest, AnEmptyTreeLoadsNothingAndStillEndsInTheGameFolder) {
  LoadCommon();
  LoadGameImages();
  EXPECT_EQ(platform::CurrentDir(), files + GameFolder());
  for (int i = 1; i <= 13; ++i) EXPECT_EQ(Assets.Font[i], 0);
  for (int n = 1; n <= 200; ++n) EXPECT_EQ(Sound.sfx[n], 0);
  EXPECT_EQ(Assets.gamelogo, 0);
  EXPECT_TRUE(LogHasInOrder({"\tMissing : SVBasicManual.ttf", "\tMissing : Blue Highway.ttf",
                             "\tMissing : Acknowledge TT QVX.ttf", "\tMissing : icons.png",
                             "\tMissing : open.ogg", "\tMissing : badges.png",
                             "Sounds loaded", "\tMissing : logo.png", "\tMissing : bg.png"}));
}

}  // namespace
