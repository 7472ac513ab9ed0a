// Sprite throughput of engine 0 (our batched OpenGL renderer) against engine 1 (SDL's
// accelerated renderer): the largest number of turned, tinted, alpha-blended 32 x 32
// sprites each engine draws and shows within one 60 Hz frame (16.7 ms), and their ratio.
// The same scene is also drawn at 4 x 4 pixels, where filling pixels costs little and the
// cost of handing sprites to the engine shows.
//
// A frame's time is the processor time of the whole process (every thread of the
// rasteriser included) from the clear to the shown frame. Wall-clock time on a shared
// machine mostly measures the other programs running; processor time does not, and it
// never flatters a rasteriser that spreads its work over several threads.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <vector>

#include "platform/sdl/sdl.h"

namespace {

constexpr int kWindowW = 800, kWindowH = 600;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr int kMaxSprites = 1 << 20;
constexpr int kRounds = 3;

struct Sprite {
  float x, y, turn;
  int r, g, b;
};

// The same scene for every engine: a fixed pseudo-random scatter.
std::vector<Sprite> Scene(int count) {
  std::vector<Sprite> scene(count);
  uint32_t seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
  };
  for (Sprite& s : scene) {
    s = Sprite{static_cast<float>(next(kWindowW)), static_cast<float>(next(kWindowH)),
               static_cast<float>(next(360)), 128 + next(128), 128 + next(128), 128 + next(128)};
  }
  return scene;
}

// A soft disc with a bright rim: alpha varies, so blending does real work.
platform::Pixmap SpritePixels() {
  platform::Pixmap p;
  p.width = p.height = 32;
  p.rgba.resize(32 * 32 * 4);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      float d = std::hypot(x - 15.5f, y - 15.5f) / 16.0f;
      uint8_t* px = p.Pixel(x, y);
      px[0] = 255;
      px[1] = static_cast<uint8_t>(255 * std::clamp(1.0f - d, 0.0f, 1.0f));
      px[2] = static_cast<uint8_t>(255 * std::min(d * d, 1.0f));
      px[3] = static_cast<uint8_t>(255 * std::clamp(1.2f - d, 0.0f, 1.0f));
    }
  }
  return p;
}

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Median time in ms of a frame of `count` sprites drawn at `scale`: drawing, finishing and
// showing it.
double FrameMs(platform::Graphics& g, int image, const std::vector<Sprite>& scene, float scale,
               int count) {
  std::vector<double> times;
  for (int frame = 0; frame < 7; ++frame) {
    double start = CpuMs();
    g.Cls();
    g.SetBlend(platform::BlendMode::Alpha);
    g.SetAlpha(0.75f);
    g.SetScale(scale, scale);
    for (int i = 0; i < count; ++i) {
      const Sprite& s = scene[i % scene.size()];
      g.SetColor(s.r, s.g, s.b);
      g.SetRotation(s.turn + frame);
      g.DrawImage(image, s.x, s.y, 0);
    }
    g.GrabPixmap(0, 0, 1, 1);  // waits until the frame is really drawn
    g.Flip(0);
    if (frame >= 2) times.push_back(CpuMs() - start);  // the first frames upload and warm up
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The largest sprite count whose frame fits the budget (to within about 2 percent).
int LargestWithinBudget(platform::Graphics& g, int image, const std::vector<Sprite>& scene,
                        float scale) {
  int low = 0, high = 256;
  while (high < kMaxSprites && FrameMs(g, image, scene, scale, high) <= kBudgetMs) {
    low = high;
    high *= 2;
  }
  while (high - low > std::max(16, low / 50)) {
    int mid = (low + high) / 2;
    (FrameMs(g, image, scene, scale, mid) <= kBudgetMs ? low : high) = mid;
  }
  return low;
}

}  // namespace

int main() {
  platform::Backend backend = platform::sdl::CreateBackend();
  platform::Graphics& g = *backend.graphics;
  const std::vector<Sprite> scene = Scene(65536);
  const char* names[] = {"engine 0 (batched OpenGL) ", "engine 1 (SDL accelerated)"};
  const float scales[] = {1.0f, 0.125f};  // 32 x 32 and 4 x 4 pixels
  // The engines take turns, and each keeps its best round, so that a busy moment of the
  // machine does not count against one engine only.
  int largest[2][2] = {};
  for (int round = 0; round < kRounds; ++round) {
    for (int engine = 0; engine < 2; ++engine) {
      g.SetGraphicsDriver(engine);
      if (!g.OpenDisplay(kWindowW, kWindowH, 0, 60)) {
        std::printf("%s: no display (%s)\n", names[engine], SDL_GetError());
        return 1;
      }
      g.SetVirtualResolution(kWindowW, kWindowH);
      int image = g.CreateImageFromPixmap(SpritePixels(), platform::kFiltered);
      for (int size = 0; size < 2; ++size) {
        int n = LargestWithinBudget(g, image, scene, scales[size]);
        largest[engine][size] = std::max(largest[engine][size], n);
      }
      g.EndGraphics();
    }
  }
  for (int engine = 0; engine < 2; ++engine) {
    std::printf("%s: %6d sprites of 32 x 32, %6d of 4 x 4 within %.1f ms\n", names[engine],
                largest[engine][0], largest[engine][1], kBudgetMs);
  }
  for (int size = 0; size < 2; ++size) {
    std::printf("ratio engine 0 / engine 1 at %s: %.2f\n", size == 0 ? "32 x 32" : "4 x 4",
                largest[1][size] > 0 ? static_cast<double>(largest[0][size]) / largest[1][size]
                                     : 0.0);
  }
  return 0;
}
