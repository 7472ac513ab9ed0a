// Figures of a rectangle of a picture, for tests of the real game that check what the player
// sees: the mean and the standard deviation of its grey levels (0 to 1), or with a second
// picture of the same size, of the grey levels of their difference.
//   picture_region A.png [B.png] X Y W H
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/image.h"

namespace {

double Grey(const platform::Pixmap& p, int x, int y) {
  const uint8_t* c = p.Pixel(x, y);
  return (c[0] + c[1] + c[2]) / (3.0 * 255.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: picture_region A.png [B.png] X Y W H\n");
    return 2;
  }
  const bool two = argc == 7;
  const platform::Pixmap a = platform::LoadPng(argv[1]);
  const platform::Pixmap b = two ? platform::LoadPng(argv[2]) : platform::Pixmap{};
  const int x = std::atoi(argv[argc - 4]), y = std::atoi(argv[argc - 3]);
  const int w = std::atoi(argv[argc - 2]), h = std::atoi(argv[argc - 1]);
  if (a.Empty() || (two && (b.width != a.width || b.height != a.height))) {
    std::fprintf(stderr, "picture_region: cannot read the pictures, or their sizes differ\n");
    return 1;
  }
  if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > a.width || y + h > a.height) {
    std::fprintf(stderr, "picture_region: the rectangle is not inside the %dx%d picture\n", a.width,
                 a.height);
    return 1;
  }
  double sum = 0, squares = 0;
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col) {
      const double v = two ? std::fabs(Grey(a, col, row) - Grey(b, col, row)) : Grey(a, col, row);
      sum += v;
      squares += v * v;
    }
  const double n = static_cast<double>(w) * h;
  const double mean = sum / n;
  std::printf("%.5f %.5f\n", mean, std::sqrt(std::fmax(0.0, squares / n - mean * mean)));
  return 0;
}
