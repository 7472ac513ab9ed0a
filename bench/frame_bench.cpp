// What a frame costs on the real back-end (800 x 600 window), for each engine, in one run:
// the bare loop (clear and show at the game's pace, nothing drawn), the same loop filling the
// window once (by a flat quad, and by a picture of the window's size: the floor of any
// scene that shows a full-screen picture), the title screen, and a game in play on level 1.
// For each the same number of seconds is measured:
//   - the share of one core of the whole process, of the main thread and of the software
//     rasteriser's threads (Mesa's llvmpipe threads, found by name in /proc/self/task);
//   - the intervals between shown frames: median, 99th percentile, maximum, minimum;
//   - draw calls and quads per frame, and the pixels filled per frame (the quads' areas
//     inside the window) against the window's size.
// Each engine runs in its own child process from a fresh copy of the runnable tree. The
// scenes run at 60 frames a second even where the engine test chose slow-system mode.
//
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bench/frame_bench [seconds (4)] [engine...]
#include <dirent.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "floor_picture.h"
#include "functions/draw.h"
#include "main/shell.h"
#include "platform/engines.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/sdl/graphics.h"
#include "platform/sdl/input.h"
#include "platform/sdl/sdl.h"
#include "state/app.h"
#include "state/settings.h"

namespace {

constexpr int kWindowW = 800, kWindowH = 600;

double Clock(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}
double Wall() { return Clock(CLOCK_MONOTONIC); }

// Processor seconds of the rasteriser's threads, from /proc (clock ticks).
double RasteriserCpu() {
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  double total = 0;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return 0;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    if (line.compare(open + 1, 8, "llvmpipe") != 0) continue;
    // After the name: state, then fields 4 to 13, then utime and stime.
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < line.size() && fields.size() < 13) {
      size_t end = line.find(' ', at);
      if (end == std::string::npos) end = line.size();
      fields.push_back(line.substr(at, end - at));
      at = end + 1;
    }
    if (fields.size() == 13) total += (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / tick;
  }
  closedir(dir);
  return total;
}

// Area of the part of a convex polygon inside the window (clipped edge by edge).
double AreaInside(std::vector<std::pair<double, double>> poly, double w, double h) {
  auto clip = [&](auto inside, auto cross) {
    std::vector<std::pair<double, double>> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      auto a = poly[i], b = poly[(i + 1) % poly.size()];
      bool ia = inside(a), ib = inside(b);
      if (ia) out.push_back(a);
      if (ia != ib) out.push_back(cross(a, b));
    }
    poly = out;
  };
  auto at_x = [](double x) {
    return [x](auto a, auto b) {
      double t = (x - a.first) / (b.first - a.first);
      return std::make_pair(x, a.second + t * (b.second - a.second));
    };
  };
  auto at_y = [](double y) {
    return [y](auto a, auto b) {
      double t = (y - a.second) / (b.second - a.second);
      return std::make_pair(a.first + t * (b.first - a.first), y);
    };
  };
  clip([](auto p) { return p.first >= 0; }, at_x(0));
  clip([w](auto p) { return p.first <= w; }, at_x(w));
  clip([](auto p) { return p.second >= 0; }, at_y(0));
  clip([h](auto p) { return p.second <= h; }, at_y(h));
  double area = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    auto a = poly[i], b = poly[(i + 1) % poly.size()];
    area += a.first * b.second - b.first * a.second;
  }
  return std::abs(area) / 2;
}

struct Figures {
  std::string scene;
  double wall = 0, process = 0, main_thread = 0, rasteriser = 0;
  std::vector<double> intervals;  // ms between shown frames
  double draw_calls = 0, quads = 0, pixels = 0;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * (v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

void Print(int engine, const std::vector<Figures>& all) {
  std::printf("engine %d, %dx%d window (%d pixels)\n", engine, kWindowW, kWindowH,
              kWindowW * kWindowH);
  std::printf("  %-10s %7s %7s %7s %7s | %6s %6s %6s %6s | %6s %7s %9s %6s | %s\n", "scene",
              "process", "main", "raster", "x bare", "median", "p99", "max", "min", "calls",
              "quads", "pixels", "x win", "pacing");
  const double bare = all.empty() ? 0 : all[0].process / all[0].wall;
  const double bare_p99 = all.empty() ? 0 : Percentile(all[0].intervals, 0.99);
  for (const Figures& f : all) {
    const double frames = std::max<size_t>(f.intervals.size(), 1);
    const double share = f.process / f.wall;
    // The pace asked for: a median of at most 16 ms, nothing under 15, and a 99th
    // percentile within 1 ms of the bare loop's.
    std::string pacing;
    if (Percentile(f.intervals, 0.5) > 16) pacing += " median";
    if (Percentile(f.intervals, 0.0) < 15) pacing += " min";
    if (Percentile(f.intervals, 0.99) > bare_p99 + 1) pacing += " p99";
    pacing = pacing.empty() ? "met" : "missed:" + pacing;
    std::printf("  %-10s %6.1f%% %6.1f%% %6.1f%% %6.2fx | %6.2f %6.2f %6.2f %6.2f | %6.1f %7.1f %9.0f %6.2f | %s\n",
                f.scene.c_str(), 100 * share, 100 * f.main_thread / f.wall,
                100 * f.rasteriser / f.wall, bare > 0 ? share / bare : 0,
                Percentile(f.intervals, 0.5), Percentile(f.intervals, 0.99),
                Percentile(f.intervals, 1.0), Percentile(f.intervals, 0.0),
                f.draw_calls / frames, f.quads / frames, f.pixels / frames,
                f.pixels / frames / (kWindowW * kWindowH), pacing.c_str());
  }
  std::fflush(stdout);
}

// The real graphics, counting quads and their areas, and timing shown frames. Drives the
// scenes: bare loop (run by main), title, then play after a start control.
class BenchGraphics : public platform::sdl::SdlGraphics {
 public:
  enum class Phase { Bare, FloorFlat, FloorPicture, Loading, Title, Starting, Play, Done };

  BenchGraphics(int engine, double seconds) : engine_(engine), seconds_(seconds) {}

  Phase phase() const { return phase_; }
  void SetPhase(Phase p) { phase_ = p; phase_start_ = Wall(); measuring_ = false; }

  // Quads of a frame count once it is shown: a skipped frame's are cleared away unseen.
  void Cls() override {
    SdlGraphics::Cls();
    frame_quads_ = frame_pixels_ = 0;
    calls0_ = DrawCalls();
  }

  void Flip(int sync) override {
    SdlGraphics::Flip(sync);
    const double now = Wall();
    Advance(now);
    if (measuring_) {
      Figures& f = figures_.back();
      f.intervals.push_back(1000 * (now - last_flip_));
      f.draw_calls += static_cast<double>(DrawCalls() - calls0_);
      f.quads += frame_quads_;
      f.pixels += frame_pixels_;
      if (now - wall0_ >= seconds_) Finish(now);
    }
    last_flip_ = now;
  }

  bool StartHeld() const { return phase_ == Phase::Starting && Wall() - phase_start_ < 0.3; }

 protected:
  void SubmitQuad(const platform::Quad& quad) override {
    SdlGraphics::SubmitQuad(quad);
    const double sx = DisplayWidth() / VirtualWidth(), sy = DisplayHeight() / VirtualHeight();
    std::vector<std::pair<double, double>> poly;
    for (const platform::Vertex& v : quad.v) poly.emplace_back(v.x * sx, v.y * sy);
    frame_quads_ += 1;
    frame_pixels_ += AreaInside(poly, DisplayWidth(), DisplayHeight());
  }

 private:
  void Begin(const char* scene, double now) {
    figures_.emplace_back();
    figures_.back().scene = scene;
    measuring_ = true;
    wall0_ = now;
    cpu0_ = Clock(CLOCK_PROCESS_CPUTIME_ID);
    main0_ = Clock(CLOCK_THREAD_CPUTIME_ID);
    raster0_ = RasteriserCpu();
  }

  void Finish(double now) {
    Figures& f = figures_.back();
    f.wall = now - wall0_;
    f.process = Clock(CLOCK_PROCESS_CPUTIME_ID) - cpu0_;
    f.main_thread = Clock(CLOCK_THREAD_CPUTIME_ID) - main0_;
    f.rasteriser = RasteriserCpu() - raster0_;
    measuring_ = false;
    if (phase_ == Phase::Bare) SetPhase(Phase::FloorFlat);
    else if (phase_ == Phase::FloorFlat) SetPhase(Phase::FloorPicture);
    else if (phase_ == Phase::FloorPicture) SetPhase(Phase::Loading);
    else if (phase_ == Phase::Title) SetPhase(Phase::Starting);
    else if (phase_ == Phase::Play) {
      Print(engine_, figures_);
      std::printf("  engine test: main sprites %d, %s (scenes measured at 60 frames a second)\n",
                  Draw.DrawMax[kMainSprites], slow_verdict_ ? "judged slow" : "not slow");
      std::_Exit(0);
    }
  }

  // Moves through the scenes: the title is measured once the engine test has set the
  // budgets and the title has had 3 s to slide in; play 3 s after the game started.
  void Advance(double now) {
    if (measuring_) return;
    switch (phase_) {
      case Phase::Bare:
        if (now - phase_start_ >= 1) Begin("bare loop", now);
        break;
      case Phase::FloorFlat:
        if (now - phase_start_ >= 0.5) Begin("floor flat", now);
        break;
      case Phase::FloorPicture:
        if (now - phase_start_ >= 0.5) Begin("floor pic", now);
        break;
      case Phase::Loading:
        if (Draw.DrawMax[kMainSprites] != 500 && Draw.DrawMax[kMainSprites] != 50000) {
          // The scenes are compared at the full 60 frames a second, whatever the engine
          // test judged on this (shared, busy) machine; its verdict is reported.
          slow_verdict_ = Settings.Options[kOptSlowSystem] == 1;
          SetOption(kOptSlowSystem, 0);
          SetFrameRate(60);
          SetPhase(Phase::Title);
        }
        break;
      case Phase::Title:
        if (now - phase_start_ >= 5.5) Begin("title", now);
        break;
      case Phase::Starting:
        if (App.InGame == GamePhase::kPlaying) SetPhase(Phase::Play);
        break;
      case Phase::Play:
        if (now - phase_start_ >= 3) Begin("play", now);
        break;
      case Phase::Done:
        break;
    }
  }

  int engine_;
  double seconds_;
  Phase phase_ = Phase::Bare;
  double phase_start_ = Wall();
  bool measuring_ = false;
  double wall0_ = 0, cpu0_ = 0, main0_ = 0, raster0_ = 0, last_flip_ = 0;
  int64_t calls0_ = 0;
  double frame_quads_ = 0, frame_pixels_ = 0;
  bool slow_verdict_ = false;
  std::vector<Figures> figures_;
};

// Real input, with the start control held for a moment once the title was measured.
class BenchInput : public platform::sdl::SdlInput {
 public:
  explicit BenchInput(BenchGraphics& g) : SdlInput(g), g_(g) {}
  bool KeyDown(int code) override {
    if (code == vk::Z && g_.StartHeld()) return true;
    return SdlInput::KeyDown(code);
  }

 private:
  BenchGraphics& g_;
};

// Clear and show at the frame hook's pace (at least 15 ms from frame to frame, less the least
// time one of the last 16 flips took, sleeping in 1 ms steps), until the graphics has measured it: first with nothing drawn, then with
// every pixel of the window filled once, by one flat quad and by one picture of the
// window's size drawn pixel for pixel (what the title's backdrop costs at the least).
void BareLoop(BenchGraphics& g) {
  using Phase = BenchGraphics::Phase;
  g.SetVirtualResolution(1280, 960);
  const int picture = g.CreateImageFromPixmap(FloorPicture(kWindowW, kWindowH), 0);
  double last = Wall();
  std::array<double, 16> flips{};
  size_t shown = 0;
  while (g.phase() == Phase::Bare || g.phase() == Phase::FloorFlat ||
         g.phase() == Phase::FloorPicture) {
    g.Cls();
    g.SetBlend(platform::BlendMode::Solid);
    g.SetColor(255, 255, 255);
    g.SetAlpha(1);
    if (g.phase() == Phase::FloorFlat) {
      g.SetScale(1, 1);
      g.DrawRect(0, 0, 1280, 960);
    } else if (g.phase() == Phase::FloorPicture) {
      g.SetScale(1280.0f / kWindowW, 960.0f / kWindowH);
      g.DrawImage(picture, 640, 480, 0);
    }
    // These loops are what drawing costs: each of their frames is drawn and shown, though
    // it shows what the last one did.
    g.PictureLost();
    g.Submit();
    do {
      SDL_Delay(1);
    } while (1000 * (Wall() - last) < 15.0 - *std::min_element(flips.begin(), flips.end()));
    const double handed_over = Wall();
    g.Flip(0);
    last = Wall();
    flips[shown++ % flips.size()] = std::min(1000 * (last - handed_over), 15.0);
  }
}

int RunEngine(int engine, double seconds) {
  namespace fs = std::filesystem;
  const fs::path work = fs::temp_directory_path() / ("vornic-frame-bench-" + std::to_string(engine));
  fs::remove_all(work);
  fs::copy(fs::path(VORNIC_GAME_DIR), work, fs::copy_options::recursive);
  std::ofstream(work / "Files" / "Setup.ini")
      << "GFX Engine = " << platform::FindEngine(engine)->setup << "\r\n";
  platform::ChangeDir(work.string());

  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no display: %s\n", SDL_GetError());
    return 1;
  }
  auto graphics = std::make_unique<BenchGraphics>(engine, seconds);
  BenchGraphics& g = *graphics;
  auto input = std::make_unique<BenchInput>(g);
  platform::Backend backend = platform::sdl::AssembleBackend(std::move(graphics), std::move(input));

  g.SetGraphicsDriver(engine);
  if (!g.OpenDisplay(kWindowW, kWindowH, 0, 60)) {
    std::fprintf(stderr, "engine %d: no display\n", engine);
    return 1;
  }
  BareLoop(g);
  g.EndGraphics();

  platform::Install(std::move(backend));
  RunGame();
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4;
  std::vector<int> engines;
  for (int i = 2; i < argc; ++i) engines.push_back(std::atoi(argv[i]));
  if (engines.empty())
    for (const platform::EngineRow& e : platform::kEngines) engines.push_back(e.number);
  std::printf("frame cost, %.0f s a scene; share of one core; intervals in ms; load %s\n",
              seconds, [] {
                std::ifstream in("/proc/loadavg");
                std::string l;
                std::getline(in, l);
                return l;
              }().c_str());
  std::fflush(stdout);
  int failed = 0;
  for (int engine : engines) {
    if (!platform::FindEngine(engine)) continue;
    const pid_t child = fork();
    if (child == 0) std::_Exit(RunEngine(engine, seconds));
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  return failed == 0 ? 0 : 1;
}
