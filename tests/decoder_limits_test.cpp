// Outside files cannot make the decoders take unbounded memory, read past their data or
// end the process: fonts whose sizes lie, fonts with grey embedded bitmaps, and allocation
// failures while decoding.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/common/font.h"
#include "platform/files.h"
#include "support/child_process.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testing_support::RunInChild;

constexpr int64_t kMiB = int64_t{1} << 20;

Bytes ReadFixture(const std::string& path) {
  auto bytes = platform::ReadBytes(path);
  EXPECT_TRUE(bytes.has_value()) << path;
  return bytes.value_or(Bytes{});
}

Bytes ShippedFont(const std::string& name) {
  return ReadFixture(VORNIC_SOURCE_DIR "/assets/Files/Common/" + name);
}

uint32_t Big32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The font with its head.unitsPerEm replaced: every outline grows by 2048 / units_per_em.
Bytes WithUnitsPerEm(Bytes ttf, uint16_t units_per_em) {
  const uint32_t tables = uint32_t{ttf[4]} << 8 | ttf[5];
  for (uint32_t i = 0; i < tables; ++i) {
    const uint8_t* record = &ttf[12 + 16 * i];
    if (std::memcmp(record, "head", 4) == 0) {
      const uint32_t head = Big32(record + 8);
      ttf[head + 18] = static_cast<uint8_t>(units_per_em >> 8);
      ttf[head + 19] = static_cast<uint8_t>(units_per_em);
      return ttf;
    }
  }
  ADD_FAILURE() << "no head table";
  return ttf;
}

int VisibleGlyphs(const platform::RasterFont& font) {
  int n = 0;
  for (const platform::Glyph& g : font.glyphs) n += g.w > 0;
  return n;
}

TEST(FontLimits, ShippedFacesKeepEveryGlyphFromTheSmallestToTheLargestSize) {
  for (const char* name : {"SVBasicManual.ttf", "November.ttf", "Blue Highway.ttf",
                           "Acknowledge TT QVX.ttf"}) {
    const Bytes ttf = ShippedFont(name);
    // 8 is the smallest size the game loads, 168 the largest (112 x 1.5).
    for (int size : {8, 168}) {
      auto font = platform::RasteriseFont(ttf, size, true);
      ASSERT_TRUE(font.has_value()) << name << " at " << size;
      for (int code = 33; code < 256; ++code) {
        if (code >= 127 && code <= 160) continue;  // control codes and the no-break space
        if (code == 173) continue;                 // the soft hyphen may draw nothing
        EXPECT_GT(font->glyphs[code].w, 0) << name << " at " << size << ", code " << code;
      }
    }
  }
}

TEST(FontLimits, AFontWhoseGlyphsLieAboutTheirSizeCostsLittleAndLoadsNothing) {
  // Two bytes changed: 16 units per em instead of 2048 make a 24-pixel font ask for glyphs
  // of thousands of pixels (an atlas of 26678 x 31122 before the bounds).
  const Bytes ttf = WithUnitsPerEm(ShippedFont("SVBasicManual.ttf"), 16);
  const auto run = RunInChild([&] { return !platform::RasteriseFont(ttf, 24, true); });
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0) << "no glyph of 24 pixels fits, so the font is refused";
  EXPECT_LT(run.peak_growth, 64 * kMiB);
}

TEST(FontLimits, TheAtlasStaysWithinItsMaximumAtTheLargestSize) {
  // At 1024 pixels the glyphs need several times the 4096 x 4096 atlas: what fits is kept.
  const Bytes ttf = ShippedFont("SVBasicManual.ttf");
  const auto run = RunInChild([&] {
    auto font = platform::RasteriseFont(ttf, 1024, true);
    return font && font->atlas.width <= 4096 && font->atlas.height <= 4096 &&
           VisibleGlyphs(*font) > 0 && font->glyphs['A'].w > 0;
  });
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_LT(run.peak_growth, 160 * kMiB);
}

TEST(FontLimits, EmbeddedGreyBitmapsAreNotReadAsEightBit) {
  // The fixture's "A" is a square outline 800 units wide on 1000 units per em, and carries
  // a 4-bit bitmap of 12 x 12 pixels, all at level 5 of 15, for 16 pixels per em.
  const Bytes ttf = ReadFixture(VORNIC_SOURCE_DIR "/tests/data/grey-bitmaps.ttf");
  for (bool smooth : {true, false}) {
    auto font = platform::RasteriseFont(ttf, 16, smooth);
    ASSERT_TRUE(font.has_value()) << smooth;
    const platform::Glyph& a = font->glyphs['A'];
    ASSERT_GE(a.w, 12) << smooth;
    ASSERT_GE(a.h, 12) << smooth;
    EXPECT_EQ(font->atlas.Pixel(a.x + a.w / 2, a.y + a.h / 2)[3], 255)
        << "drawn from the outline, smooth " << smooth;
  }
}

TEST(DecoderLimits, RunningOutOfMemoryGivesNothingInsteadOfEndingTheProcess) {
  if (testing_support::UnderAddressSanitizer()) {
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
  }
  const Bytes ttf = ShippedFont("SVBasicManual.ttf");
  struct Case {
    const char* name;
    std::function<bool()> load;
  } cases[] = {
      // The largest font keeps a 64 MiB atlas.
      {"font", [&] { return !platform::RasteriseFont(ttf, 1024, true); }},
  };
  for (const Case& c : cases) {
    const auto run = RunInChild(c.load, 40 * kMiB);
    EXPECT_TRUE(run.exited) << c.name << ": an allocation failure ended the process";
    EXPECT_EQ(run.exit_code, 0) << c.name << " loaded in less memory than it needs";
  }
}

}  // namespace
