// icons.png: the framework's strip of 64 icons of 16 x 16, 16 to a row in 4 rows (256 x 64).
// Icons are light grey on a dark outline, because the game tints them with SetCol; the outline
// keeps them readable on any background, and the glow pass adds only their light part.
#include <algorithm>

#include "assets.h"
#include "icon_symbols.h"
#include "platform/icon_strip.h"

namespace assetgen {

namespace {

constexpr int kIcon = icons::kSize;

Mask LetterMask(const FontFace& font, char letter) {
  Mask ink = font.Ink(std::string(1, letter), 17.0f, 0);
  Mask out(kIcon, kIcon);
  out.Union(ink, (kIcon - ink.Width()) / 2, (kIcon - ink.Height()) / 2);
  return out;
}

Image PaintIcon(const IconSymbol& symbol, const FontFace& font, bool pointer) {
  Mask m = symbol.shape ? Rasterize(kIcon, kIcon, symbol.shape) : LetterMask(font, symbol.letter);
  Image img(kIcon, kIcon);
  img.Fill(Dilated(m, 1.0f), Hex(0x0C0C14, pointer ? 1.0f : 0.85f));
  if (symbol.inside) img.Fill(Rasterize(kIcon, kIcon, symbol.inside), Hex(0xFFFFFF, symbol.hollowFill));
  img.FillShaded(m, [&](int x, int y) {
    float shade = pointer ? 1.0f : 1.0f - 0.16f * y / kIcon + 0.04f * (x < 8);
    return Color{shade, shade, shade, 1.0f};
  });
  return img;
}

}  // namespace

void MakeIcons(const std::string& commonDir, const FontFace& bold) {
  std::vector<IconSymbol> symbols = IconSymbols();
  std::vector<Image> frames;
  for (size_t n = 0; n < symbols.size(); ++n) frames.push_back(PaintIcon(symbols[n], bold, n == static_cast<size_t>(icons::kPointer)));
  SavePng(Strip(frames, 16), commonDir + "/icons.png");
}

}  // namespace assetgen
