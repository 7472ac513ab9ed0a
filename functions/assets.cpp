// Asset loading: the framework's fonts, icons, logos and sounds from "Common/" and the game
// folder, the game's own images, and the choice of font by face and size step.
//
// A file that is missing or cannot be decoded leaves an empty handle (0), which draws and
// plays as nothing; the debug log names the file, and for a damaged one the loader's
// reason, so a broken install is easy to find.
#include "functions/assets.h"

#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "functions/display.h"
#include "functions/draw.h"
#include "functions/engine_test.h"
#include "functions/hooks.h"
#include "functions/scores.h"
#include "functions/sound.h"
#include "music/sequencer.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "state/debug_log.h"

namespace {

constexpr int kMaskedFiltered = platform::kMasked | platform::kFiltered;
const char* const kTitleFace = "Acknowledge TT QVX";

AssetState Handles;

// Loads one run's assets, naming each file that gave an empty handle once in the log, and
// loading a font file at a given size only once (several entries share sizes).
class Loader {
 public:
  int Font(const FontChoice& choice) {
    if (choice.file.empty()) return 0;
    const auto key = std::make_pair(choice.file, choice.size);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    auto& gfx = platform::Gfx();
    const int handle = Checked(gfx.LoadFont(choice.file, choice.size, true), choice.file,
                               gfx.LastFailure());
    fonts_[key] = handle;
    return handle;
  }

  int Image(const std::string& file) {
    auto& gfx = platform::Gfx();
    return Checked(gfx.LoadImage(file, kMaskedFiltered), file, gfx.LastFailure());
  }

  int Strip(const std::string& file, int cell, int count, int flags = kMaskedFiltered) {
    auto& gfx = platform::Gfx();
    return Checked(gfx.LoadAnimImage(file, cell, cell, 0, count, flags), file, gfx.LastFailure());
  }

  int Sound(const std::string& file) {
    auto& snd = platform::Snd();
    return Checked(snd.LoadSound(file), file, snd.LastFailure());
  }

  // Replaces a sound handle: the previous sound is released first.
  void ReplaceSound(int& handle, const std::string& file) {
    if (handle != 0) platform::Snd().FreeSound(handle);
    handle = Sound(file);
  }

 private:
  // `failure` is the loader's account of an empty handle.
  int Checked(int handle, const std::string& file, const platform::Failure& failure) {
    if (handle == 0 && reported_.insert(file).second) {
      Debug(failure.missing ? "\tMissing : " + file
                            : "\tDamaged : " + file + failure.InBrackets());
    }
    return handle;
  }

  std::map<std::pair<std::string, int>, int> fonts_;
  std::set<std::string> reported_;
};

// A base size times a scale factor, computed in single precision and truncated (so 40 at
// 1.2 is 48, where double precision would give 47).
int Scaled(int base, float factor) {
  return static_cast<int>(static_cast<float>(base) * factor);
}

std::string SfxFile(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "%03d.wav", n);
  return name;
}

void LoadFonts(Loader& load) {
  const FontPlan plan = PlanFonts(Display.MyScrw);
  Handles.MainFont = plan.MainFont;
  for (int i = 1; i <= 13; ++i) Handles.Font[i] = load.Font(plan.Font[i]);
  for (int face = 0; face < 3; ++face) {
    for (int step = 0; step <= 8; ++step) {
      Handles.Fontb[face * 10 + step] = load.Font(plan.Fontb[face * 10 + step]);
    }
  }
}

// The first load of a run shows the title background and plays the jingle while the rest
// loads.
void StartJingle() {
  CLS3d(1);
  DrawBackground();
  PlayJingle(Assets.BadgeGet);
  platform::Gfx().Flip(0);
}

void LoadSoundEffects(Loader& load) {
  for (int n = 1; n <= kSfxLast; ++n) {
    const std::string file = SfxFile(n);
    DropSoundEffect(n);
    if (platform::FileType(file) != 1) continue;
    Debug("\tSFX(" + std::to_string(n) + ")");
    SetSoundEffect(n, load.Sound(file));
  }
}

}  // namespace

const AssetState& Assets = Handles;

FontPlan PlanFonts(int scrw) {
  float a = 1.0f, b = 1.0f;
  if (scrw < 600) {
    a = 1.5f;
    b = 2.0f;
  } else if (scrw < 900) {
    a = 1.2f;
    b = 1.4f;
  }
  FontPlan plan;
  plan.MainFont = scrw > 800 ? "November" : "SVBasicManual";
  const std::string main = plan.MainFont + ".ttf";
  const std::string sub = Assets.SubFont + ".ttf";
  const std::string title = std::string(kTitleFace) + ".ttf";
  const FontChoice font[14] = {
      {},
      {main, Scaled(24, a)},  {main, Scaled(16, b)}, {main, Scaled(16, b)},
      {main, Scaled(20, a)},  {sub, Scaled(96, a)},  {sub, Scaled(72, a)},
      {sub, Scaled(32, a)},   {main, Scaled(32, a)}, {main, Scaled(14, a)},
      {title, 112},           {title, 96},           {title, 32},
      {title, 20},
  };
  for (int i = 1; i <= 13; ++i) plan.Font[i] = font[i];
  const int steps[9] = {8, 12, 18, 24, 32, 40, 52, 64, 96};
  const std::string faces[3] = {main, sub, title};
  for (int face = 0; face < 3; ++face) {
    for (int step = 0; step <= 8; ++step) {
      plan.Fontb[face * 10 + step] = {faces[face], Scaled(steps[step], a)};
    }
  }
  return plan;
}

void LoadCommon() {
  // Images always get their handle at their centre in our graphics layer, so there is no
  // mid-handle switch to turn on here.
  Loader load;
  for (const char* line : {"", "Loading : Common Objects", "", "Switching to Default Folder", ""}) {
    Debug(line);
  }
  // Come back by the absolute path: when start-up found no game folder, "../" and the game
  // folder's name would walk us out of the folder we started in.
  const std::string game_folder = platform::CurrentDir();
  platform::ChangeDir("../");
  platform::ChangeDir("Common/");

  Debug("\tDefault Fonts");
  LoadFonts(load);

  Debug("\tDefault Icons");
  Handles.CommonIconsF = load.Strip("icons.png", icons::kSize, icons::kFrames);
  Handles.CommonIcons = load.Strip("icons.png", icons::kSize, icons::kFrames, platform::kMasked);
  Debug("\tLogos");
  Handles.logo = load.Image("logo.png");
  Handles.SiteLogo = load.Image("Kavmor.png");
  Debug("\tBadgeGet");
  load.ReplaceSound(Handles.BadgeGet, "open.ogg");

  if (Display.FirstRun == 0) {
    StartJingle();
    EndFirstRun();
  }

  Debug("");
  Debug("Switching to Game Folder");
  platform::ChangeDir(game_folder);

  Handles.BadgeIcons = load.Strip("badges.png", 64, 16);
  Debug("");
  Debug("Loading Sound effects");
  LoadSoundEffects(load);
  Debug("Sounds loaded");
  Debug("");
  LoadScores();
}

void LoadGame() {
  AimFor(60, 2);
  QRVM_Load();
  LoadGameImages();
}

void LoadGameImages() {
  Loader load;
  Handles.gamelogo = load.Image("logo.png");
  Handles.Wah = load.Strip("Wah.png", 64, 8);
  Handles.BG = load.Strip("bg.png", 64, 8);
  Handles.Crumble = load.Strip("crumble.png", 64, 4);
}

void UseFont(int f, int s) {
  if (f < 1 || f > 3) f = 1;
  if (s < 0 || s > 8) s = 0;
  platform::Gfx().SetImageFont(Assets.Fontb[(f - 1) * 10 + s]);
}

void UseStandIns(const AssetState& stand_ins) { Handles = stand_ins; }

void ResetAssetState() { Handles = AssetState{}; }
