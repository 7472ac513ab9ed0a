// The shared logos in Common/, both 256 x 128: logo.png, the framework's (a bevelled steel
// hexagon with an F and a spark beside the word FANDREL ENGINE), and Kavmor.png, the
// community site's (a speech bubble holding a game pad beside the word Kavmor).
#include <cmath>
#include <string>
#include <vector>

#include "assets.h"
#include "icon_symbols.h"
#include "lettering.h"
#include "relief.h"

namespace assetgen {

namespace {

constexpr int kW = 256, kH = 128;

// Fills the shape given by `sdf` as a bevelled, lit plate graded from `light` to `dark`.
template <class Sdf>
void Plate(Image& img, Sdf sdf, Color light, Color dark, float bevel) {
  Relief relief(kW, kH);
  Mask m(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      float d = sdf(Vec{x + 0.5f, y + 0.5f});
      m.Ref(x, y) = std::clamp(0.5f - d, 0.0f, 1.0f);
      relief.Ref(x, y) = BevelHeight(-d, bevel);
    }
  img.Fill(Blurred(Dilated(m, 2.5f), 3.0f), {0, 0, 0, 0.55f}, 3, 4);
  img.Fill(Dilated(m, 2.0f), Hex(0x12101C));
  img.FillShaded(m, [&](int x, int y) {
    Color c = Mix(light, dark, static_cast<float>(y) / kH);
    c = Scaled(c, relief.Light(x, y, 4.0f));
    return Mix(c, Hex(0xFFFFFF), relief.Gloss(x, y, 4.0f, 20.0f) * 0.5f);
  });
}

// A symbol of the icon strip drawn `k` times its size, centred on c.
Mask BigSymbol(const IconSymbol& symbol, Vec c, float k) {
  return Rasterize(kW, kH, [&](Vec p) { return symbol.shape(Vec{8, 8} + (p - c) * (1.0f / k)) * k; });
}

void MakeFrameworkLogo(const std::string& commonDir, const GameFonts& fonts) {
  const FontFace bold(fonts.sub), plain(fonts.mainHd);
  Image img(kW, kH);
  const Vec hex{54.0f, 64.0f};
  std::vector<Vec> corners;
  for (int k = 0; k < 6; ++k) corners.push_back(hex + Rotated(Vec{0.0f, -46.0f}, 60.0f * k));
  Plate(img, [&](Vec p) { return SdPolygon(p, corners) + 3.0f; }, Hex(0x6FA0DA), Hex(0x2D4F86), 6.0f);

  const Lettering steel = Letters(Hex(0xFFFFFF), Hex(0xB4C4DC), Hex(0x12101C), 2.5f);
  Mask f = bold.Ink("F", 64.0f, 0);
  DrawLettering(img, f, static_cast<int>(hex.x) - f.Width() / 2 - 3, static_cast<int>(hex.y) - f.Height() / 2, steel);
  Mask spark = BigSymbol(IconSymbols()[1], {74.0f, 40.0f}, 1.3f);
  img.Fill(Blurred(spark, 4.0f), Hex(0xFFB347, 0.9f));
  img.Fill(Dilated(spark, 1.5f), Hex(0x12101C));
  img.Fill(spark, Hex(0xFFD27A));

  Mask word = FittedInk(bold, "FANDREL", 52.0f, 146, 1.0f);
  DrawLettering(img, word, 104, 30, steel);
  const Lettering ember = Letters(Hex(0xFFD27A), Hex(0xF08A24), Hex(0x12101C), 2.0f);
  Mask engine = FittedInk(plain, "ENGINE", 20.0f, word.Width(), 7.0f);
  DrawLettering(img, engine, 104 + (word.Width() - engine.Width()) / 2, 40 + word.Height(), ember);
  SavePng(img, commonDir + "/logo.png");
}

void MakeSiteLogo(const std::string& commonDir, const GameFonts& fonts) {
  const FontFace fancy(fonts.fancy), plain(fonts.mainHd);
  Image img(kW, kH);
  auto bubble = [](Vec p) {
    float body = SdBox(p, {52.0f, 56.0f}, {42.0f, 32.0f}, 15.0f);
    return Unite(body, SdPolygon(p, {{24.0f, 78.0f}, {46.0f, 80.0f}, {14.0f, 106.0f}}));
  };
  Plate(img, bubble, Hex(0xFF7A9C), Hex(0xE8553A), 5.0f);
  Mask pad = BigSymbol(IconSymbols()[58], {52.0f, 56.0f}, 3.6f);
  img.Fill(Blurred(pad, 2.0f), {0, 0, 0, 0.45f}, 2, 3);
  img.Fill(Dilated(pad, 1.5f), Hex(0x5A1830));
  img.Fill(pad, Hex(0xFFF8EE));

  const Lettering warm = Letters(Hex(0xFFFFFF), Hex(0xFFE08A), Hex(0x2A1030), 3.0f);
  Mask word = FittedInk(fancy, "Kavmor", 58.0f, 148);
  DrawLettering(img, word, 102, 24, warm);
  const Lettering quiet = Letters(Hex(0xFFD6B0), Hex(0xFFB08A), Hex(0x2A1030), 2.0f);
  Mask tag = FittedInk(plain, "homebrew games", 17.0f, word.Width(), 1.0f);
  DrawLettering(img, tag, 102 + (word.Width() - tag.Width()) / 2, 34 + word.Height(), quiet);
  SavePng(img, commonDir + "/Kavmor.png");
}

}  // namespace

void MakeCommonLogos(const std::string& commonDir, const GameFonts& fonts) {
  MakeFrameworkLogo(commonDir, fonts);
  MakeSiteLogo(commonDir, fonts);
}

}  // namespace assetgen
