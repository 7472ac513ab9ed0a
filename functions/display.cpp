// Opening and re-opening the display: the list of usable resolutions, the engine with its
// crash guard, the colour depth, the virtual resolution, and the reload of every asset that
// a new display needs.
#include "functions/display.h"

#include <string>

#include "functions/assets.h"
#include "functions/comments.h"
#include "functions/scores.h"
#include "platform/engines.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "state/app.h"
#include "state/debug_log.h"
#include "state/settings.h"

namespace {

DisplayState Screen;

// Exists only while a display is being opened; left behind, it tells the next start that
// the engine died in there.
const char* const kCrashGuard = "crash.dat";
const char* const kRule = "-=-=-=-=-=-=-=-=-=-=-=-=-=-";
constexpr int kMaxResolutions = 2499;

// Aspects by truncating integer division, so 1366 x 768 passes as 16:9.
bool Aspect16x9(int w, int h) {
  return w * 9 / 16 == h;
}

bool Aspect16x10(int w, int h) {
  return w * 10 / 16 == h;
}

bool UsableAspect(int w, int h) {
  return Aspect16x10(w, h) || Aspect16x9(w, h) || w * 3 / 4 == h;
}

bool Listed(int w, int h) {
  for (int i = 1; i <= Screen.MostResses; ++i) {
    if (Screen.ResolutionW[i] == w && Screen.ResolutionH[i] == h) return true;
  }
  return false;
}

// Rebuilds the resolution list in the order the system reports the modes, and takes the
// requested size (slots 5 and 6) when it is listed; otherwise the previous size stays.
void ListResolutions() {
  const int* opt = Settings.Options;
  Screen.MostResses = 0;
  for (const platform::DisplayMode& mode : platform::Gfx().GraphicsModes()) {
    const int w = mode.width, h = mode.height;
    if (!UsableAspect(w, h) || Listed(w, h) || Screen.MostResses >= kMaxResolutions) continue;
    ++Screen.MostResses;
    Screen.ResolutionW[Screen.MostResses] = w;
    Screen.ResolutionH[Screen.MostResses] = h;
    if (w == opt[kOptWidth] && h == opt[kOptHeight]) {
      SetOption(kOptResolution, Screen.MostResses);
      SetDisplaySize(w, h);
    }
  }
  SetOption(kOptWidth, Screen.MyScrw);
  SetOption(kOptHeight, Screen.MyScrh);
}

// Slot 3 picks the engine (platform/engines.h); a number without a row keeps the current.
void SelectEngine(int engine) {
  const platform::EngineRow* row = platform::FindEngine(engine);
  if (!row) return;
  platform::Gfx().SetGraphicsDriver(engine);
  Debug(row->log);
}

// 0 for a window; for full screen the deepest of 32, 24 and 16 bits that the size offers,
// or a window (with a comment) when it offers none.
int ChooseDepth() {
  if (Settings.Options[kOptFullScreen] != 1) return 0;
  auto& gfx = platform::Gfx();
  for (int depth : {32, 24, 16}) {
    if (gfx.GraphicsModeExists(Screen.MyScrw, Screen.MyScrh, depth, 0)) return depth;
  }
  AddComment("Can't set to fullscreen in this resolution.", 1);
  return 0;
}

// The open display takes the virtual resolution SetDisplaySize chose for its aspect; slot 2
// says whether it is a widescreen one.
void ChooseVirtualResolution() {
  const int w = Screen.MyScrw, h = Screen.MyScrh;
  SetOption(kOptWidescreen, 0);
  if (Aspect16x9(w, h)) {
    SetOption(kOptWidescreen, 1);
    Debug("\tWidescreen mode!");
  }
  if (Aspect16x10(w, h)) {
    SetOption(kOptWidescreen, 1);
    Debug("\tWidescreen mode B (10:16)!");
  }
  platform::Gfx().SetVirtualResolution(static_cast<float>(Screen.JScrw),
                                       static_cast<float>(Screen.JScrh));
}

}  // namespace

const DisplayState& Display = Screen;

void SetDisplaySize(int w, int h) {
  Screen.MyScrw = w;
  Screen.MyScrh = h;
  Screen.JScrw = 1280;
  Screen.JScrh = 960;
  if (Aspect16x9(w, h)) {
    Screen.JScrw = 1600;
    Screen.JScrh = 900;
  }
  if (Aspect16x10(w, h)) {
    Screen.JScrw = 1440;
    Screen.JScrh = 900;
  }
}

void EndFirstRun() {
  Screen.FirstRun = 1;
}

void ResetDisplayState() {
  Screen = DisplayState{};
}

void ChangeRes() {
  const int* opt = Settings.Options;
  auto& gfx = platform::Gfx();
  ListResolutions();

  Debug("");
  Debug(kRule);
  Debug("Applying Graphical Settings");
  if (Screen.FirstRun == 1) {
    SaveScoresBeforeReload();
    gfx.EndGraphics();
    Debug("\tChanged Graphics Mode ingame.");
  }
  const std::string guard = GameWritePath(kCrashGuard);
  if (platform::FileType(guard) != 0 && opt[kOptEngine] == platform::kEngineOpenGL)
    SetOption(kOptEngine, platform::kEngineAccelerated);
  SelectEngine(opt[kOptEngine]);

  const int depth = ChooseDepth();
  Debug("\tResolution : " + std::to_string(Screen.MyScrw) + "x" +
        std::to_string(Screen.MyScrh) + "," + std::to_string(depth));

  platform::CreateEmptyFile(guard);
  if (!gfx.OpenDisplay(Screen.MyScrw, Screen.MyScrh, depth, 60)) {
    // Nothing can be shown without a display. The guard file stays, so the next start
    // tries the next engine.
    Debug("\tCould not open the display." + gfx.LastFailure().InBrackets());
    platform::Sys().End(1);
  }
  ChooseVirtualResolution();

  LoadCommon();
  LoadGame();

  Debug(kRule);
  platform::DeleteFile(guard);
}
