// Loading time and engine-test result on the real back-end.
//
// Prints how long LoadCommon plus the rest of LoadGame (instruments and game images, but not
// the engine test) take with the shipped assets, first load and reloads, and then runs the
// engine test once on engine 0 (our OpenGL renderer) and once on engine 1 (the accelerated
// renderer) and prints the main-sprite budget each earns.
//
// Usage: loading_bench [Files folder]   (default: ../game/Files beside this program).
// Needs a display; under CI run it as `xvfb-run -a build/bench/loading_bench`.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "functions/assets.h"
#include "functions/display.h"
#include "functions/draw.h"
#include "functions/engine_test.h"
#include "functions/frame.h"
#include "main/shell.h"
#include "music/sequencer.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/sdl/sdl.h"
#include "state/app.h"
#include "state/settings.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Opens an 800 x 600 window on `engine` as the display change does, outside the timing.
bool Reopen(int engine) {
  auto& g = platform::Gfx();
  if (g.DisplayOpen()) g.EndGraphics();
  g.SetGraphicsDriver(engine);
  if (!g.OpenDisplay(Display.MyScrw, Display.MyScrh, 0, 60)) return false;
  g.SetVirtualResolution(static_cast<float>(Display.JScrw), static_cast<float>(Display.JScrh));
  return true;
}

// Milliseconds per frame of the title background alone, paced by the frame hook as the
// engine test's frames are: the floor under every figure the engine test can reach.
double BackdropFrameMs() {
  const int frames = 60;
  const auto start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    CLS3d(1);
    AddGradient();
    fps(Pointer::kHidden);
  }
  return MsSince(start) / frames;
}

double TimedLoad() {
  const auto start = Clock::now();
  LoadCommon();
  QRVM_Load();
  LoadGameImages();
  return MsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path files = argc > 1 ? fs::path(argv[1])
                                  : fs::absolute(argv[0]).parent_path() / ".." / "game" / "Files";
  const std::string game = (files / GameFolder()).string();
  if (platform::FileType((files / "Common" / "icons.png").string()) != 1) {
    std::fprintf(stderr, "No assets in %s\n", files.string().c_str());
    return 1;
  }
  platform::Install(platform::sdl::CreateBackend());
  SetDefaultSettings();
  platform::ChangeDir(game);

  if (!Reopen(0)) {
    std::fprintf(stderr, "Cannot open a display (run under xvfb-run -a)\n");
    return 1;
  }
  // The very first load also pays for the renderer's first frame (shader set-up; under
  // Xvfb the software rasteriser compiles its pipelines then).
  const double cold = TimedLoad();
  std::vector<double> reloads;
  for (int i = 0; i < 5; ++i) {
    Reopen(0);
    reloads.push_back(TimedLoad());
  }
  std::sort(reloads.begin(), reloads.end());
  // The first-run path again (jingle and the frame shown), with the renderer warm.
  Reopen(0);
  ResetDisplayState();  // the bench keeps the default size throughout
  const double warm = TimedLoad();
  std::printf("LoadCommon + LoadGame without the engine test (800 x 600, engine 0)\n");
  std::printf("  first load of the run:             %8.1f ms\n", cold);
  std::printf("  first-run path, renderer warm:     %8.1f ms\n", warm);
  std::printf("  reload, median of %zu:              %8.1f ms  (best %.1f, worst %.1f)\n",
              reloads.size(), reloads[reloads.size() / 2], reloads.front(), reloads.back());
  std::printf("  target: under 300 ms\n\n");

  std::printf("Engine test AimFor(60, 2) at 800 x 600\n");
  const char* const names[] = {"engine 0 (OpenGL renderer)", "engine 1 (accelerated renderer)"};
  for (int engine = 0; engine <= 1; ++engine) {
    if (!Reopen(engine)) {
      std::printf("  %-32s cannot open a display\n", names[engine]);
      continue;
    }
    LoadCommon();
    SetOption(kOptSlowSystem, 0);
    const double backdrop = BackdropFrameMs();
    const auto start = Clock::now();
    AimFor(60, 2);
    std::printf("  %-32s DrawMax[1] = %5d  (glow %d, particles %d, %s, %.1f s)\n", names[engine],
                Draw.DrawMax[kMainSprites], Draw.DrawMax[kGlowSprites], Draw.DrawMax[kParticles],
                App.UseFPS == 30 ? "slow-system mode" : "60 fps", MsSince(start) / 1000);
    std::printf("  %-32s background alone: %.1f ms a frame (%.0f fps; the pass mark needs 58)\n",
                "", backdrop, 1000 / backdrop);
  }
  platform::Uninstall();
  return 0;
}
