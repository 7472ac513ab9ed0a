// The desktop icons of the installed game (hicolor theme, 48, 128 and 256 pixels): the
// player's figure of Wah.png cheering on a fresh tile of bg.png. The tile is painted at each
// size, so its bevel and grain stay sharp; the figure is scaled from its 64-pixel frame.
#include <string>

#include "assets.h"
#include "slab.h"

namespace assetgen {

void MakeDesktopIcons(const std::string& iconDir) {
  const Image figure = PaintCheeringPlayer();
  for (int size : {48, 128, 256}) {
    SlabStyle style;
    style.size = size;
    style.base = TileColor(6);
    style.seed = 106u;
    Image icon = PaintSlab(style, nullptr, Color{});
    const float s = static_cast<float>(size);
    // The frame's figure stands low in its cell; lift it to sit in the middle of the tile.
    icon.DrawTransformed(figure, s * 0.5f, s * 0.42f, 0.0f, s * 0.95f / 64.0f);
    SavePng(icon, iconDir + "/" + std::to_string(size) + ".png");
  }
}

}  // namespace assetgen
