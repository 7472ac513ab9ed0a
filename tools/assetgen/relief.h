// Height fields lit from the top left: how slabs, medals and letters get their bevels.
#pragma once

#include <vector>

#include "image.h"

namespace assetgen {

class Relief {
 public:
  Relief(int width, int height);
  int Width() const { return w_; }
  int Height() const { return h_; }
  float At(int x, int y) const;  // clamped to the edge
  float& Ref(int x, int y) { return v_[static_cast<size_t>(y) * w_ + x]; }

  // Diffuse light factor at (x, y): 1 on a flat surface, brighter on slopes facing the top-left
  // light, darker on slopes facing away. `depth` scales how steep the heights read.
  float Light(int x, int y, float depth) const;
  // A narrow highlight on slopes facing the light, 0..1.
  float Gloss(int x, int y, float depth, float sharpness) const;

 private:
  int w_, h_;
  std::vector<float> v_;
};

// Bevel profile: 0 at the outline, rising smoothly to 1 at `width` pixels inside.
float BevelHeight(float insideDistance, float width);

}  // namespace assetgen
