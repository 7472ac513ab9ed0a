// What the game holds in memory on the title screen, beside the floor: a bare SDL2 + OpenGL
// loop at the same window size and pace that fills the window once a frame with a picture
// of the window's size (the least any full-screen picture costs). Each runs in its own child
// process from a fresh copy of the runnable tree, in one run:
//   - resident and anonymous memory (/proc/self/smaps_rollup);
//   - for the game, the heap in use and what of it is the images' and fonts' pixels, the
//     sounds' samples and the word bank, and what lies off the heap (the driver's texture
//     storage, thread stacks).
//
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bench/memory_bench [WIDTHxHEIGHT]
#include <malloc.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "floor_picture.h"
#include "functions/draw.h"
#include "main/shell.h"
#include "platform/common/mixer_audio.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/sdl/graphics.h"
#include "platform/sdl/input.h"
#include "platform/sdl/sdl.h"
#include "wordlist/wordbank.h"

namespace {

int window_w = 1024, window_h = 768;
constexpr double kSettle = 3;       // seconds the floor loop runs before it is measured
constexpr double kTitleAfter = 6;  // the title's slide-in and tint, after the engine test

double Wall() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

double Mb(double bytes) { return bytes / (1024.0 * 1024.0); }

// A field of /proc/self/smaps_rollup, in bytes.
double Rollup(const std::string& field) {
  std::ifstream in("/proc/self/smaps_rollup");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, field.size() + 1, field + ":") == 0) {
      return std::atof(line.c_str() + field.size() + 1) * 1024;
    }
  }
  return 0;
}

double HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

void PrintResident(const char* what) {
  std::printf("  %-28s resident %6.1f MB, anonymous %6.1f MB\n", what, Mb(Rollup("Rss")),
              Mb(Rollup("Anonymous")));
}

void PrintPart(const char* what, double bytes) {
  std::printf("    %-26s %6.1f MB\n", what, Mb(bytes));
}

std::filesystem::path FreshTree(const char* name) {
  namespace fs = std::filesystem;
  const fs::path work = fs::temp_directory_path() / name;
  fs::remove_all(work);
  fs::copy(fs::path(VORNIC_GAME_DIR), work, fs::copy_options::recursive);
  std::ofstream(work / "Files" / "Setup.ini") << "[Graphics]\r\nFullscreen = False\r\nWidth="
                                               << window_w << "\r\nHeight=" << window_h << "\r\n";
  platform::ChangeDir(work.string());
  return work;
}

bool StartSdl() {
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_VIDEO | SDL_INIT_AUDIO) == 0) {
    return true;
  }
  std::fprintf(stderr, "no display: %s\n", SDL_GetError());
  return false;
}

int RunFloor() {
  FreshTree("vornic-memory-bench-floor");
  if (!StartSdl()) return 1;
  platform::sdl::SdlGraphics g;
  g.SetGraphicsDriver(0);
  if (!g.OpenDisplay(window_w, window_h, 0, 60)) {
    std::fprintf(stderr, "floor: no display\n");
    return 1;
  }
  g.SetVirtualResolution(static_cast<float>(window_w), static_cast<float>(window_h));
  const int picture = g.CreateImageFromPixmap(FloorPicture(window_w, window_h), 0);
  const double start = Wall();
  while (Wall() - start < kSettle) {
    g.Cls();
    g.SetBlend(platform::BlendMode::Solid);
    g.DrawImage(picture, window_w / 2.0f, window_h / 2.0f, 0);
    g.Flip(1);
  }
  PrintResident("floor loop");
  std::fflush(stdout);
  return 0;
}

// The real graphics, measuring once the title has been up for a while: the engine test
// sets the sprite budget when loading is done.
class MeasuredGraphics : public platform::sdl::SdlGraphics {
 public:
  void Flip(int sync) override {
    SdlGraphics::Flip(sync);
    const int budget = Draw.DrawMax[kMainSprites];
    if (title_since_ == 0 && budget != 500 && budget != 50000) title_since_ = Wall();
    if (title_since_ != 0 && Wall() - title_since_ >= kTitleAfter) Report();
  }

 private:
  void Report() {
    PrintResident("game on the title");
    const double heap = HeapInUse();
    const HeldPixels pixels = HeldPixelBytes();
    auto* audio = dynamic_cast<platform::MixerAudio*>(&platform::Snd());
    const double samples = audio ? static_cast<double>(audio->SampleBytes()) : 0;
    const double bank = static_cast<double>(kBankBytes);
    PrintPart("heap in use", heap);
    PrintPart("  images' pixels", static_cast<double>(pixels.images));
    PrintPart("  fonts' atlases", static_cast<double>(pixels.fonts));
    PrintPart("  sounds' samples", samples);
    PrintPart("  word bank", bank);
    PrintPart("  the rest", heap - static_cast<double>(pixels.images + pixels.fonts) - samples - bank);
    PrintPart("anonymous off the heap", Rollup("Anonymous") - heap);
    std::fflush(stdout);
    std::_Exit(0);
  }

  double title_since_ = 0;
};

int RunGameOnTitle() {
  FreshTree("vornic-memory-bench-game");
  if (!StartSdl()) return 1;
  auto graphics = std::make_unique<MeasuredGraphics>();
  auto input = std::make_unique<platform::sdl::SdlInput>(*graphics);
  platform::Install(platform::sdl::AssembleBackend(std::move(graphics), std::move(input)));
  RunGame();
}

int InChild(int (*run)()) {
  const pid_t child = fork();
  if (child == 0) std::_Exit(run());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::sscanf(argv[1], "%dx%d", &window_w, &window_h) != 2) {
    std::fprintf(stderr, "usage: memory_bench [WIDTHxHEIGHT]\n");
    return 1;
  }
  std::printf("memory on the title, %dx%d window, engine 0\n", window_w, window_h);
  std::fflush(stdout);
  const int failed = InChild(RunFloor) + InChild(RunGameOnTitle);
  return failed == 0 ? 0 : 1;
}
