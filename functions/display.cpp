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

DisplayState Display;

namespace {

// Exists only while a display is being opened; left behind, it tells the next start that
// the engine died in there.
const char* const kCrashGuard = "crash.dat";
const char* const kRule = "-=-=-=-=-=-=-=-=-=-=-=-=-=-";
constexpr int kMaxResolutions = 2499;

// 16:10, 16:9 or 4:3, with truncating integer division, so 1366 x 768 passes as 16:9.
bool UsableAspect(int w, int h) {
  return w * 10 / 16 == h || w * 9 / 16 == h || w * 3 / 4 == h;
}

bool Listed(int w, int h) {
  for (int i = 1; i <= Display.MostResses; ++i) {
    if (Display.ResolutionW[i] == w && Display.ResolutionH[i] == h) return true;
  }
  return false;
}

// Rebuilds the resolution list in the order the system reports the modes, and takes the
// requested size (slots 5 and 6) when it is listed; otherwise the previous size stays.
void ListResolutions() {
  int* opt = Settings.Options;
  Display.MostResses = 0;
  for (const platform::DisplayMode& mode : platform::Gfx().GraphicsModes()) {
    const int w = mode.width, h = mode.height;
    if (!UsableAspect(w, h) || Listed(w, h) || Display.MostResses >= kMaxResolutions) continue;
    ++Display.MostResses;
    Display.ResolutionW[Display.MostResses] = w;
    Display.ResolutionH[Display.MostResses] = h;
    if (w == opt[kOptWidth] && h == opt[kOptHeight]) {
      opt[kOptResolution] = Display.MostResses;
      Display.MyScrw = w;
      Display.MyScrh = h;
    }
  }
  opt[kOptWidth] = Display.MyScrw;
  opt[kOptHeight] = Display.MyScrh;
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
    if (gfx.GraphicsModeExists(Display.MyScrw, Display.MyScrh, depth, 0)) return depth;
  }
  AddComment("Can't set to fullscreen in this resolution.", 1);
  return 0;
}

// The virtual resolution follows the real aspect: 1280 x 960 for 4:3, 1600 x 900 for 16:9,
// 1440 x 900 for 16:10.
void ChooseVirtualResolution() {
  const int w = Display.MyScrw, h = Display.MyScrh;
  Settings.Options[kOptWidescreen] = 0;
  Display.JScrw = 1280;
  Display.JScrh = 960;
  if (w * 9 / 16 == h) {
    Settings.Options[kOptWidescreen] = 1;
    Display.JScrw = 1600;
    Display.JScrh = 900;
    Debug("\tWidescreen mode!");
  }
  if (w * 10 / 16 == h) {
    Settings.Options[kOptWidescreen] = 1;
    Display.JScrw = 1440;
    Display.JScrh = 900;
    Debug("\tWidescreen mode B (10:16)!");
  }
  platform::Gfx().SetVirtualResolution(static_cast<float>(Display.JScrw),
                                       static_cast<float>(Display.JScrh));
}

}  // namespace

void ChangeRes() {
  int* opt = Settings.Options;
  auto& gfx = platform::Gfx();
  ListResolutions();

  Debug("");
  Debug(kRule);
  Debug("Applying Graphical Settings");
  if (Display.FirstRun == 1) {
    SaveScoresBeforeReload();
    gfx.EndGraphics();
    Debug("\tChanged Graphics Mode ingame.");
  }
  const std::string guard = GameWritePath(kCrashGuard);
  if (platform::FileType(guard) != 0 && opt[kOptEngine] == platform::kEngineOpenGL)
    opt[kOptEngine] = platform::kEngineAccelerated;
  SelectEngine(opt[kOptEngine]);

  const int depth = ChooseDepth();
  Debug("\tResolution : " + std::to_string(Display.MyScrw) + "x" +
        std::to_string(Display.MyScrh) + "," + std::to_string(depth));

  platform::CreateEmptyFile(guard);
  if (!gfx.OpenDisplay(Display.MyScrw, Display.MyScrh, depth, 60)) {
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
