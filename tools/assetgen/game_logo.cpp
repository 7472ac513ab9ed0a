// The game's title logo (117/logo.png, 512 x 200): the word VORNIC on six floor tiles, from the
// fresh blue 6 to the cracked red 1, with a few crumbs falling off the last one, and a tagline.
#include <string>

#include "assets.h"
#include "lettering.h"
#include "slab.h"

namespace assetgen {

void MakeGameLogo(const std::string& gameDir, const GameFonts& fonts) {
  const FontFace letters(fonts.sub), small(fonts.mainHd);
  const int w = 512, h = 200;
  Image tiles(w, h);
  const std::string word = "VORNIC";
  const float angle[6] = {-6.0f, 4.0f, -3.0f, 5.0f, -4.0f, 8.0f};
  const float lift[6] = {0.0f, -5.0f, 3.0f, -4.0f, 2.0f, 7.0f};
  for (int i = 0; i < 6; ++i) {
    const int value = 6 - i;
    SlabStyle style;
    style.size = 84;
    style.base = TileColor(value);
    style.wear = (6 - value) / 5.0f * 0.8f;
    style.seed = 500u + static_cast<uint32_t>(i);
    Mask letter = Dilated(letters.Ink(std::string(1, word[static_cast<size_t>(i)]), 74.0f, 2), 1.3f);
    tiles.DrawTransformed(PaintSlab(style, &letter, Hex(0xFFF6E4)), 52.0f + i * 81.6f, 78.0f + lift[i], angle[i], 1.0f);
  }
  // Crumbs of the red tile.
  const float crumb[3][4] = {{478, 136, 14, 20}, {498, 158, 10, -35}, {470, 176, 8, 60}};
  for (int n = 0; n < 3; ++n) {
    SlabStyle style;
    style.size = static_cast<int>(crumb[n][2]);
    style.base = TileColor(1);
    style.wear = 0.5f;
    style.seed = 600u + static_cast<uint32_t>(n);
    tiles.DrawTransformed(PaintSlab(style, nullptr, {}), crumb[n][0], crumb[n][1], crumb[n][3], 1.0f);
  }
  Image logo(w, h);
  logo.Fill(Blurred(tiles.Alpha(), 4.0f), {0, 0, 0, 0.6f}, 4, 7);
  logo.Draw(tiles, 0, 0);

  Mask tag = FittedInk(small, "MIND YOUR STEP", 24.0f, 300, 4.0f);
  DrawLettering(logo, tag, (w - tag.Width()) / 2, 150, Letters(Hex(0xFFF6E4), Hex(0xFFD27A), Hex(0x1E1230), 2.2f));
  SavePng(logo, gameDir + "/logo.png");
}

}  // namespace assetgen
