// How much of one core the game uses while it idles on the title screen, and how much of
// that is drawing. Runs the real game (SDL, engine 0 under whatever display is set, e.g.
// Xvfb) from a copy of the runnable tree, measures process CPU time (all threads, so the
// software rasteriser's threads count too) over a stretch of title-screen frames, split into
// the main thread (and its drawing calls) and the other threads (the rasteriser, audio).
//
//   xvfb-run -a build/bench/idle_bench [seconds]
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "main/shell.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/sdl/graphics.h"
#include "platform/sdl/input.h"
#include "platform/sdl/sdl.h"

namespace {

double ProcessCpu() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

double ThreadCpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

double Wall() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The real graphics, timing every drawing call and the flip. It starts counting once the
// game has had time to reach the title screen and stops the run after `seconds`.
class TimedGraphics : public platform::sdl::SdlGraphics {
 public:
  TimedGraphics(double warmup, double seconds) : warmup_(warmup), seconds_(seconds) {}

  void Cls() override {
    Time([&] { SdlGraphics::Cls(); });
  }
  void DrawRect(float x, float y, float w, float h) override {
    Time([&] { SdlGraphics::DrawRect(x, y, w, h); });
  }
  void DrawLine(float x1, float y1, float x2, float y2) override {
    Time([&] { SdlGraphics::DrawLine(x1, y1, x2, y2); });
  }
  void DrawImage(int image, float x, float y, int frame) override {
    Time([&] { SdlGraphics::DrawImage(image, x, y, frame); });
  }
  void DrawText(const std::string& text, float x, float y) override {
    Time([&] { SdlGraphics::DrawText(text, x, y); });
  }
  void Flip(int sync) override {
    const double w0 = Wall();
    Time([&] { SdlGraphics::Flip(sync); });
    const double now = Wall();
    flip_wall_ += now - w0;
    if (!measuring_ && now - start_ >= warmup_) {
      measuring_ = true;
      wall0_ = now;
      cpu0_ = ProcessCpu();
      main0_ = ThreadCpu();
      drawing_ = 0;
      flip_wall_ = 0;
      frames_ = 0;
    } else if (measuring_) {
      ++frames_;
      if (now - wall0_ >= seconds_) Report(now);
    }
  }

 private:
  template <typename F>
  void Time(F&& call) {
    const double t0 = ProcessCpu();
    call();
    drawing_ += ProcessCpu() - t0;
  }

  void Report(double now) {
    const double wall = now - wall0_;
    const double cpu = ProcessCpu() - cpu0_;
    const double main_thread = ThreadCpu() - main0_;
    std::printf("title screen idle, engine %d, %dx%d window\n", GraphicsDriver(), DisplayWidth(),
                DisplayHeight());
    std::printf("  frames shown          %d in %.1f s (%.1f per second)\n", frames_, wall,
                frames_ / wall);
    std::printf("  flip                  %.2f ms a frame (wall clock)\n",
                1000 * flip_wall_ / frames_);
    std::printf("  process CPU           %.1f %% of one core\n", 100 * cpu / wall);
    std::printf("  main thread           %.1f %% (logic, drawing calls, pacing)\n",
                100 * main_thread / wall);
    std::printf("    in drawing calls    %.1f %% (building and handing over quads, flip)\n",
                100 * drawing_ / wall);
    std::printf("  other threads         %.1f %% (the rasteriser drawing the frames, audio)\n",
                100 * (cpu - main_thread) / wall);
    std::fflush(stdout);
    std::_Exit(0);
  }

  double warmup_, seconds_;
  double start_ = Wall();
  bool measuring_ = false;
  double wall0_ = 0, cpu0_ = 0, main0_ = 0, drawing_ = 0, flip_wall_ = 0;
  int frames_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  namespace fs = std::filesystem;
  const fs::path tree = fs::path(VORNIC_GAME_DIR);
  const fs::path work = fs::temp_directory_path() / "vornic-idle-bench";
  fs::remove_all(work);
  fs::copy(tree, work, fs::copy_options::recursive);
  platform::ChangeDir(work.string());

  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no display: %s\n", SDL_GetError());
    return 1;
  }
  // Loading, the engine test and the 2.5 s hold take a few seconds; then the title idles.
  auto graphics = std::make_unique<TimedGraphics>(15.0, seconds);
  auto input = std::make_unique<platform::sdl::SdlInput>(*graphics);
  platform::Install(platform::sdl::AssembleBackend(std::move(graphics), std::move(input)));
  RunGame();
}
