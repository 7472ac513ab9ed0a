// Outside files cannot make the decoders take unbounded memory, read past their data or
// end the process: fonts whose sizes lie, fonts with grey embedded bitmaps, PNG files that
// claim huge images, and allocation failures while decoding.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/common/font.h"
#include "platform/files.h"
#include "platform/image.h"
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

// A valid 1-bit grey PNG of `width` x `height` black pixels: a few dozen kilobytes can
// claim 16384 x 16384.
Bytes OneBitPng(uint32_t width, uint32_t height) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng could not write the fixture";
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row((width + 7) / 8, 0);
  for (uint32_t y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(PngLimits, PixelsBeyondSixtyFourMebibytesAreRefusedBeforeAllocating) {
  struct Case {
    uint32_t width, height;
    bool loads;
  } cases[] = {{4096, 4096, true}, {4097, 4096, false}, {4096, 4097, false}};
  for (const Case& c : cases) {
    const Bytes file = OneBitPng(c.width, c.height);
    const platform::Pixmap p = platform::DecodePng(file.data(), file.size());
    EXPECT_EQ(!p.Empty(), c.loads) << c.width << " x " << c.height;
  }

  const Bytes huge = OneBitPng(16384, 16384);
  EXPECT_LT(huge.size(), 64 * 1024u);
  const auto run = RunInChild([&] { return platform::DecodePng(huge.data(), huge.size()).Empty(); });
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0) << "16384 x 16384 is refused";
  EXPECT_LT(run.peak_growth, 32 * kMiB) << "a gigabyte of RGBA was taken before refusing";
}

TEST(DecoderLimits, RunningOutOfMemoryGivesNothingInsteadOfEndingTheProcess) {
  if (testing_support::UnderAddressSanitizer()) {
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
  }
  const Bytes ttf = ShippedFont("SVBasicManual.ttf");
  const Bytes png = OneBitPng(4096, 4096);
  struct Case {
    const char* name;
    std::function<bool()> load;
  } cases[] = {
      // The largest font keeps a 64 MiB atlas; the largest image decodes to 64 MiB.
      {"font", [&] { return !platform::RasteriseFont(ttf, 1024, true); }},
      {"png", [&] { return platform::DecodePng(png.data(), png.size()).Empty(); }},
  };
  for (const Case& c : cases) {
    const auto run = RunInChild(c.load, 40 * kMiB);
    EXPECT_TRUE(run.exited) << c.name << ": an allocation failure ended the process";
    EXPECT_EQ(run.exit_code, 0) << c.name << " loaded in less memory than it needs";
  }
}

}  // namespace
