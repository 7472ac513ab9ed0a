// The shared graphics core: quads made from rectangles, images and text; image tables;
// PNG decoding of good and damaged files; fonts that cannot be read.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/common/font.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/graphics_tables.h"
#include "platform/image.h"

namespace {

namespace fs = std::filesystem;
using platform::BlendMode;
using platform::Pixmap;
using platform::Quad;

// Records the quads it is given instead of drawing them.
class RecordingGraphics : public platform::Graphics {
 public:
  // ReleaseAll is called here and not left to the base destructor: once this part of the object is
  // gone, a virtual call no longer reaches the ReleaseTexture below.
  ~RecordingGraphics() override { ReleaseAll(); }
  void SetAppTitle(const std::string&) override {}
  std::vector<platform::DisplayMode> GraphicsModes() override { return modes; }
  void SetGraphicsDriver(int) override {}
  int GraphicsDriver() const override { return 0; }
  bool OpenDisplay(int, int, int, int) override { return true; }
  bool DisplayOpen() const override { return true; }
  void Cls() override {}
  void Flip(int) override {}
  // Stands in for the screen: column 0 is opaque black and everything else opaque white, so a
  // masked grab has pixels to key out and pixels to keep.
  Pixmap GrabPixmap(int, int, int width, int height) override {
    Pixmap p;
    p.width = width;
    p.height = height;
    p.rgba.assign(static_cast<size_t>(width) * height * 4, 255);
    for (int y = 0; y < height; ++y) p.Pixel(0, y)[0] = p.Pixel(0, y)[1] = p.Pixel(0, y)[2] = 0;
    ++grabs;
    return p;
  }
  int DisplayWidth() const override { return 800; }
  int DisplayHeight() const override { return 600; }

  // The image's texture, as an engine would receive it.
  const platform::Texture* ImageTexture(int image) const {
    // Null for a handle that names no image. The pointer leads into the image table, so it must
    // not be used after the image is freed.
    return FindImage(image) ? &FindImage(image)->texture : nullptr;
  }

  std::vector<platform::DisplayMode> modes;
  std::vector<Quad> quads;
  // Tests compare these counts with exact numbers, so each test builds its own recorder.
  int released = 0, flushes = 0, grabs = 0;

 protected:
  // The quad is copied, so later changes to scale, rotation or colour leave the recorded ones
  // alone.
  void SubmitQuad(const Quad& quad) override { quads.push_back(quad); }
  void ReleaseTexture(platform::Texture&) override { ++released; }
  void FlushQueued() override { ++flushes; }
};

// Corners go in the order of the quad's vertices: for an unturned shape top left, top right,
// bottom right, bottom left. Only the listed corners are compared, and the tolerance absorbs the
// rounding that a rotation brings.
void ExpectCorners(const Quad& q, std::initializer_list<std::pair<float, float>> corners) {
  int i = 0;
  for (auto [x, y] : corners) {
    EXPECT_NEAR(q.v[i].x, x, 1e-3) << "corner " << i;
    EXPECT_NEAR(q.v[i].y, y, 1e-3) << "corner " << i;
    ++i;
  }
}

Pixmap Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Pixmap p;
  p.width = w;
  p.height = h;
  // Fills exactly w * h * 4 bytes, the buffer length that EncodePng expects for these dimensions.
  for (int i = 0; i < w * h; ++i) p.rgba.insert(p.rgba.end(), {r, g, b, a});
  return p;
}

class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture do not find or delete each
    // other's files.
    dir_ = fs::temp_directory_path() /
           ("vornic_graphics_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = (dir_ / name).string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // caller can read the whole file at once.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  fs::path dir_;
};

// ---- Quads ----------------------------------------------------------------------------

TEST(GraphicsQuads, RectPivotsOnItsTopLeftCorner) {
  RecordingGraphics g;
  g.DrawRect(10, 20, 30, 40);
  g.SetScale(2, 0.5f);
  g.DrawRect(10, 20, 30, 40);
  // Scale and rotation stay set from one draw to the next; without this reset the turned rectangle
  // would be stretched as well.
  g.SetScale(1, 1);
  g.SetRotation(90);  // clockwise: the rectangle's width now points down the screen
  g.DrawRect(10, 20, 30, 40);
  ASSERT_EQ(g.quads.size(), 3u);
  ExpectCorners(g.quads[0], {{10, 20}, {40, 20}, {40, 60}, {10, 60}});
  // Scaling keeps (10, 20) fixed: 30 * 2 puts the right edge at 70, and 40 * 0.5 puts the bottom
  // edge at 40.
  ExpectCorners(g.quads[1], {{10, 20}, {70, 20}, {70, 40}, {10, 40}});
  // With y pointing down, a clockwise quarter turn takes an offset (dx, dy) to (-dy, dx). The far
  // corner (30, 40) becomes (-40, 30), which from (10, 20) is (-30, 50).
  ExpectCorners(g.quads[2], {{10, 20}, {10, 50}, {-30, 50}, {-30, 20}});
  EXPECT_EQ(g.quads[0].texture, nullptr);
}

TEST(GraphicsQuads, ImageCentredOnItsHandleScaledAndTurned) {
  RecordingGraphics g;
  int img = g.CreateImageFromPixmap(Solid(16, 32, 255, 255, 255, 255), 0);
  ASSERT_NE(img, 0);
  g.DrawImage(img, 100, 50, 0);
  g.SetScale(1.5f, 1.5f);
  g.DrawImage(img, 100, 50, 0);
  g.SetScale(1, 1);
  g.SetRotation(180);
  g.DrawImage(img, 100, 50, 0);
  ASSERT_EQ(g.quads.size(), 3u);
  // The handle is the middle of the image, (8, 16), so the top left corner is at 100 - 8 = 92 and
  // 50 - 16 = 34. At scale 1.5 the handle offset grows too, to (12, 24), which gives (88, 26).
  ExpectCorners(g.quads[0], {{92, 34}, {108, 34}, {108, 66}, {92, 66}});
  ExpectCorners(g.quads[1], {{88, 26}, {112, 26}, {112, 74}, {88, 74}});
  // The half turn moves the vertices and not their order: vertex 0 still belongs to the image's
  // top left texel but now sits at the bottom right.
  ExpectCorners(g.quads[2], {{108, 66}, {92, 66}, {92, 34}, {108, 34}});
  // The texels of the frame, inside the one-texel border.
  EXPECT_EQ(g.quads[0].v[0].u, 1);
  EXPECT_EQ(g.quads[0].v[0].v, 1);
  // Texture coordinates are in texels and the far edge is exclusive: 1 + 16 = 17 across and 1 + 32
  // = 33 down.
  EXPECT_EQ(g.quads[0].v[2].u, 17);
  EXPECT_EQ(g.quads[0].v[2].v, 33);
  EXPECT_EQ(g.quads[0].texture, g.ImageTexture(img));
}

TEST(GraphicsQuads, CarryColourAlphaAndBlend) {
  RecordingGraphics g;
  // Components outside 0 to 255 are clamped, so 300 becomes 255 and -4 becomes 0. Alpha 0.5 is
  // 127.5 of 255 and is expected as 128; the later alpha of 7 is clamped to 1, which gives 255.
  g.SetColor(300, -4, 128);
  g.SetAlpha(0.5f);
  g.SetBlend(BlendMode::Light);
  g.DrawRect(0, 0, 1, 1);
  g.SetAlpha(7);
  g.SetBlend(BlendMode::Shade);
  g.DrawLine(0, 0, 10, 0);
  ASSERT_EQ(g.quads.size(), 2u);
  const platform::Color c = g.quads[0].color;
  EXPECT_EQ(std::vector<int>({c.r, c.g, c.b, c.a}), std::vector<int>({255, 0, 128, 128}));
  EXPECT_EQ(g.quads[0].blend, BlendMode::Light);
  EXPECT_EQ(g.quads[1].color.a, 255);
  EXPECT_EQ(g.quads[1].blend, BlendMode::Shade);
  // A line runs from its start to its end, at least a pixel thick (virtual 1280 on 800).
  ExpectCorners(g.quads[1], {{0, -0.8f}, {10, -0.8f}, {10, 0.8f}, {0, 0.8f}});
}

TEST(GraphicsQuads, NothingForMissingImagesFramesAndFonts) {
  RecordingGraphics g;
  // Two frames, so 0 and 1 are valid; the draws below try the first index past the end and the one
  // before the start.
  int img = g.CreateImage(8, 8, 2, 0);
  g.DrawImage(0, 0, 0, 0);
  g.DrawImage(img + 1, 0, 0, 0);
  g.DrawImage(img, 0, 0, 2);
  g.DrawImage(img, 0, 0, -1);
  // No font has been loaded, so this handle names nothing; drawing and measuring must cope with
  // that and not fail.
  g.SetImageFont(3);
  g.DrawText("abc", 0, 0);
  EXPECT_TRUE(g.quads.empty());
  EXPECT_EQ(g.TextWidth("abc"), 0);
  EXPECT_EQ(g.TextHeight("abc"), 0);
}

// ---- Image tables ---------------------------------------------------------------------

// Four 2 x 2 cells in a 4 x 4 sheet, cell n filled with red level 10 + n.
Pixmap FourCells() {
  Pixmap sheet = Solid(4, 4, 0, 0, 0, 255);
  for (int y = 0; y < 4; ++y) {
    // The integer divisions pick the cell, counted row by row: pixel (3, 1) gives 0 * 2 + 1, level
    // 11, and pixel (0, 2) gives 1 * 2 + 0, level 12.
    for (int x = 0; x < 4; ++x) sheet.Pixel(x, y)[0] = static_cast<uint8_t>(10 + (y / 2) * 2 + x / 2);
  }
  return sheet;
}

TEST_F(ScratchDir, AnimationStripsLoadByCells) {
  RecordingGraphics g;
  Pixmap sheet = FourCells();
  std::string path = Write("sheet.png", platform::EncodePng(sheet, 9));

  // Starts at cell 1 and takes three, so the frames hold levels 11, 12 and 13 and cell 0 is left
  // out. A loader that ignored the first cell would show level 10.
  int img = g.LoadAnimImage(path, 2, 2, 1, 3, platform::kFiltered);
  ASSERT_NE(img, 0);
  EXPECT_EQ(g.ImageFrames(img), 3);
  EXPECT_EQ(g.ImageWidth(img), 2);
  EXPECT_EQ(g.ImageHeight(img), 2);
  const platform::Texture* tex = g.ImageTexture(img);
  EXPECT_TRUE(tex->filtered);
  for (int frame = 0; frame < 3; ++frame) {
    g.DrawImage(img, 0, 0, frame);
    const Quad& q = g.quads.back();
    // The frame's place in the texture is read from the quad, so the test does not depend on how
    // frames are laid out.
    int u = static_cast<int>(q.v[0].u), v = static_cast<int>(q.v[0].v);
    // Frame f holds cell f + 1; its border repeats its own pixels.
    for (int dy = -1; dy <= 2; ++dy) {
      // Offsets 0 and 1 are the frame's own texels, -1 and 2 its border. Filtered sampling at a
      // frame's edge blends in the texel beside it, which without the border could belong to
      // another frame.
      for (int dx = -1; dx <= 2; ++dx) {
        EXPECT_EQ(tex->pixels.Pixel(u + dx, v + dy)[0], 11 + frame) << frame << " " << dx << "," << dy;
      }
    }
  }
  // Starting at cell 2, three frames would need cells 2, 3 and 4, but the last one is 3.
  EXPECT_EQ(g.LoadAnimImage(path, 2, 2, 2, 3, 0), 0) << "only four cells in the sheet";
  EXPECT_EQ(g.LoadAnimImage(path, 0, 2, 0, 1, 0), 0);
  EXPECT_EQ(g.LoadAnimImage((dir_ / "missing.png").string(), 2, 2, 0, 1, 0), 0);
}

TEST(GraphicsImages, MaskedImagesKeyOutBlackOnlyWithoutOwnTransparency) {
  RecordingGraphics g;
  Pixmap opaque = Solid(2, 1, 0, 0, 0, 255);
  opaque.Pixel(1, 0)[0] = 200;
  Pixmap with_alpha = opaque;
  // A single pixel that is not opaque is enough to count as own transparency, and then black stays
  // visible even with the mask flag.
  with_alpha.Pixel(1, 0)[3] = 100;

  struct Case {
    const Pixmap* source;
    int flags;
    int black_alpha;
  } cases[] = {{&opaque, platform::kMasked, 0},
               {&opaque, 0, 255},
               {&with_alpha, platform::kMasked, 255}};
  for (const Case& c : cases) {
    int img = g.CreateImageFromPixmap(*c.source, c.flags);
    const Pixmap& px = g.ImageTexture(img)->pixels;
    // The border shifts everything by one, so source pixel (0, 0), the black one, is at (1, 1) and
    // its neighbour at (2, 1).
    EXPECT_EQ(px.Pixel(1, 1)[3], c.black_alpha);
    EXPECT_EQ(px.Pixel(2, 1)[3], c.source->Pixel(1, 0)[3]);
    EXPECT_FALSE(g.ImageTexture(img)->filtered);
  }
}

TEST(GraphicsImages, GrabFlushesAndFillsFrameZero) {
  RecordingGraphics g;
  int img = g.CreateImage(3, 2, 1, platform::kMasked | platform::kDynamic);
  const platform::Texture* tex = g.ImageTexture(img);
  EXPECT_EQ(tex->pixels.Pixel(2, 1)[3], 0) << "a blank image is transparent";
  // Clears the mark that the pixels have changed, so the check after the grab passes only if
  // GrabImage sets it again.
  const_cast<platform::Texture*>(tex)->dirty = false;
  g.GrabImage(img, 0, 0);
  // Quads still queued have to reach the screen before it is read, or the grab would miss them.
  EXPECT_EQ(g.flushes, 1);
  EXPECT_EQ(g.grabs, 1);
  EXPECT_TRUE(tex->dirty);
  EXPECT_EQ(tex->pixels.Pixel(1, 1)[3], 0) << "the black column is keyed out";
  // The grabbed column 1 is white, so the mask leaves it opaque; with the border it lies in
  // texture column 2.
  EXPECT_EQ(tex->pixels.Pixel(2, 1)[3], 255);
}

TEST(GraphicsImages, EndGraphicsReleasesEveryTextureAndEmptiesTables) {
  RecordingGraphics g;
  int a = g.CreateImage(4, 4, 1, 0);
  int b = g.CreateImage(4, 4, 1, 0);
  g.FreeImage(a);
  EXPECT_EQ(g.released, 1);
  EXPECT_EQ(g.ImageWidth(a), 0);
  g.FreeImage(a);
  EXPECT_EQ(g.released, 1) << "freeing twice releases once";
  g.EndGraphics();
  // Only b was still held, so the count goes from 1 to 2; the image freed earlier is not released
  // again.
  EXPECT_EQ(g.released, 2);
  EXPECT_EQ(g.ImageWidth(b), 0);
  EXPECT_EQ(g.CreateImage(4, 4, 1, 0), 1) << "handles start again at 1";
}

TEST(GraphicsImages, ImpossibleSizesGiveNoImage) {
  RecordingGraphics g;
  EXPECT_EQ(g.CreateImage(0, 4, 1, 0), 0);
  EXPECT_EQ(g.CreateImage(4, 4, 0, 0), 0);
  EXPECT_EQ(g.CreateImage(100000, 4, 1, 0), 0);
  // Each side is far below the 100000 refused above, but together they would need 16000 * 16000 *
  // 4 bytes, about a gigabyte, so the area matters too.
  EXPECT_EQ(g.CreateImage(16000, 16000, 1, 0), 0);
  EXPECT_EQ(g.CreateImageFromPixmap(Pixmap{}, 0), 0);
}

TEST(GraphicsModes, ExistsMatchesSizeDepthAndOptionalRate) {
  RecordingGraphics g;
  g.modes = {{1024, 768, 32, 60}, {1024, 768, 16, 75}};
  // A rate of 0 matches any rate.
  EXPECT_TRUE(g.GraphicsModeExists(1024, 768, 32, 0));
  EXPECT_TRUE(g.GraphicsModeExists(1024, 768, 32, 60));
  // The rate of 75 exists, but only at depth 16: all values have to match within one and the same
  // mode.
  EXPECT_FALSE(g.GraphicsModeExists(1024, 768, 32, 75));
  EXPECT_TRUE(g.GraphicsModeExists(1024, 768, 16, 75));
  EXPECT_FALSE(g.GraphicsModeExists(1024, 768, 24, 0));
  EXPECT_FALSE(g.GraphicsModeExists(800, 600, 32, 0));
}

// ---- PNG ------------------------------------------------------------------------------

std::vector<uint8_t> WriteSimplePng(int format, int w, int h, const std::vector<uint8_t>& pixels,
                                    const std::vector<uint8_t>& colormap = {}) {
  // Zeroing the whole struct matters: libpng's simplified interface expects its opaque pointer to
  // be null before the first call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = format;
  // Counts four bytes an entry, so a colour map passed here has to be RGBA.
  image.colormap_entries = static_cast<png_uint_32>(colormap.size() / 4);
  png_alloc_size_t size = 0;
  // With a null buffer libpng writes nothing and only reports the size needed; the second call
  // fills the buffer. The stride of 0 means tightly packed rows.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0,
                            colormap.empty() ? nullptr : colormap.data());
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0,
                                        colormap.empty() ? nullptr : colormap.data()));
  // The second call stores the number of bytes it really wrote in size, so any spare room at the
  // end is dropped.
  out.resize(size);
  return out;
}

TEST(Png, EveryColourTypeBecomesRgba) {
  // The palette case stores the indices 1, 0, so the transparent second entry comes out first. The
  // grey and alpha case keeps level 50 under alpha 0, which shows that colour is not multiplied by
  // alpha.
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::vector<uint8_t> rgba;  // of the two pixels
  } cases[] = {
      {"grey", WriteSimplePng(PNG_FORMAT_GRAY, 2, 1, {0, 200}), {0, 0, 0, 255, 200, 200, 200, 255}},
      {"grey+alpha", WriteSimplePng(PNG_FORMAT_GA, 2, 1, {50, 0, 90, 128}),
       {50, 50, 50, 0, 90, 90, 90, 128}},
      {"rgb", WriteSimplePng(PNG_FORMAT_RGB, 2, 1, {1, 2, 3, 4, 5, 6}), {1, 2, 3, 255, 4, 5, 6, 255}},
      {"palette with transparency",
       WriteSimplePng(PNG_FORMAT_RGBA_COLORMAP, 2, 1, {1, 0}, {9, 8, 7, 255, 0, 0, 0, 0}),
       {0, 0, 0, 0, 9, 8, 7, 255}},
  };
  for (const Case& c : cases) {
    Pixmap p = platform::DecodePng(c.file.data(), c.file.size());
    EXPECT_EQ(p.width, 2) << c.name;
    EXPECT_EQ(p.height, 1) << c.name;
    EXPECT_EQ(p.rgba, c.rgba) << c.name;
  }
}

TEST(Png, EncodeRoundTripsAtAnyLevel) {
  Pixmap sheet = FourCells();
  sheet.Pixel(3, 3)[3] = 7;
  // Level 0 stores the pixels without compression, which is why this file has to be the larger
  // one.
  std::vector<uint8_t> stored = platform::EncodePng(sheet, 0);
  std::vector<uint8_t> packed = platform::EncodePng(sheet, 9);
  ASSERT_FALSE(stored.empty());
  EXPECT_LT(packed.size(), stored.size());
  for (const auto& file : {stored, packed}) {
    Pixmap back = platform::DecodePng(file.data(), file.size());
    EXPECT_EQ(back.width, 4);
    EXPECT_EQ(back.rgba, sheet.rgba);
  }
  EXPECT_TRUE(platform::EncodePng(Pixmap{}, 9).empty());
  Pixmap short_buffer = sheet;
  // A 4 x 4 image needs 64 bytes. The encoder must notice the mismatch, since trusting width and
  // height would read past the buffer.
  short_buffer.rgba.resize(10);
  EXPECT_TRUE(platform::EncodePng(short_buffer, 9).empty());
}

// A valid file with its IHDR claiming another size (CRC fixed up, so only the size lies).
std::vector<uint8_t> WithClaimedSize(std::vector<uint8_t> file, uint32_t w, uint32_t h) {
  // PNG numbers are big-endian: 16000 is 0x3E80 and is written as 00 00 3E 80.
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  // The signature takes 8 bytes and the chunk's length and type 8 more, so the width starts at 16
  // and the height at 20.
  put(16, w);
  put(20, h);
  // Has to come after both sizes are written. The checksum covers the 4 type bytes and 13 data
  // bytes from offset 12, and is stored right behind them at 29.
  put(29, static_cast<uint32_t>(crc32(0, &file[12], 17)));
  return file;
}

TEST(Png, DamagedFilesGiveEmptyPixmaps) {
  const std::vector<uint8_t> good = platform::EncodePng(FourCells(), 9);
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
  std::vector<uint8_t> flipped = good;
  // The end chunk takes the last 12 bytes and the data chunk's checksum the 4 before it, so this
  // offset is still within the data.
  flipped[good.size() - 20] ^= 0x55;  // inside the image data: its checksum no longer fits
  std::vector<uint8_t> garbage = cut(8);
  for (int i = 0; i < 200; ++i) garbage.push_back(static_cast<uint8_t>(i * 37));

  // Damage counts even when the pixels are complete: cutting 12 bytes removes just the end chunk.
  // The 64 x 64 claim has a valid header but too little data, and must not give a partly filled
  // picture.
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"empty", {}},
      {"short signature", cut(7)},
      {"signature only", cut(8)},
      {"cut inside the header", cut(20)},
      {"cut inside the image data", cut(good.size() - 30)},
      {"cut before the end chunk", cut(good.size() - 12)},
      {"flipped data byte", flipped},
      {"garbage after the signature", garbage},
      {"claims a huge image", WithClaimedSize(good, 16000, 16000)},
      {"claims a zero width", WithClaimedSize(good, 0, 4)},
      {"claims a larger image than its data", WithClaimedSize(good, 64, 64)},
  };
  for (const Case& c : cases) {
    Pixmap p = platform::DecodePng(c.file.data(), c.file.size());
    EXPECT_TRUE(p.Empty()) << c.name;
    EXPECT_TRUE(p.rgba.empty()) << c.name;
  }
  // The undamaged file still decodes, so the failures above come from the damage and not from the
  // file they all start with.
  EXPECT_FALSE(platform::DecodePng(good.data(), good.size()).Empty());
  EXPECT_TRUE(platform::LoadPng("/nonexistent/vornic.png").Empty());
}

// ---- Fonts ----------------------------------------------------------------------------

const char* const kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST_F(ScratchDir, UnreadableFontsGiveHandleZero) {
  RecordingGraphics g;
  std::vector<uint8_t> junk(4000);
  // A fixed pattern, 7, 138, 13 and so on, so every run feeds the loader the same bytes.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 131 + 7);
  EXPECT_EQ(g.LoadFont(Write("empty.ttf", {}), 24, true), 0);
  EXPECT_EQ(g.LoadFont(Write("junk.ttf", junk), 24, true), 0);
  EXPECT_EQ(g.LoadFont((dir_ / "missing.ttf").string(), 24, true), 0);
  // The cases above need no real font; those below run only where this one is installed.
  if (fs::exists(kSystemFont)) {
    auto bytes = platform::ReadBytes(kSystemFont);
    bytes->resize(2000);
    EXPECT_EQ(g.LoadFont(Write("cut.ttf", *bytes), 24, true), 0);
    // The file itself is readable here, so the refusal can come only from the size.
    EXPECT_EQ(g.LoadFont(kSystemFont, 0, true), 0);
    EXPECT_EQ(g.LoadFont(kSystemFont, -5, true), 0);
  }
}

class FontLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping leaves SetUp at once and keeps the test body from running, so nothing dereferences
    // the missing font file.
    if (!fs::exists(kSystemFont)) GTEST_SKIP() << "no system font to lay out";
    // The font is rasterised separately to get the expected metrics; size and smoothing must match
    // the LoadFont call below, or the two would disagree.
    raster_ = *platform::RasteriseFont(*platform::ReadBytes(kSystemFont), 20, true);
    font_ = g_.LoadFont(kSystemFont, 20, true);
    ASSERT_NE(font_, 0);
    g_.SetImageFont(font_);
  }
  // The cast matters where char is signed: 0xE9 would otherwise be the index -23.
  const platform::Glyph& G(char c) const { return raster_.glyphs[static_cast<unsigned char>(c)]; }
  RecordingGraphics g_;
  platform::RasterFont raster_;
  int font_ = 0;
};

TEST_F(FontLayout, WidthIsTheSumOfAdvancesAndHeightTheLineHeight) {
  EXPECT_EQ(g_.TextWidth("Av a"), G('A').advance + G('v').advance + G(' ').advance + G('a').advance);
  EXPECT_GT(G(' ').advance, 0);
  EXPECT_EQ(g_.TextWidth(""), 0);
  EXPECT_EQ(g_.TextHeight("x"), raster_.line_height);
  // Height does not depend on the text, so even an empty string is one line high.
  EXPECT_EQ(g_.TextHeight(""), raster_.line_height);
  EXPECT_GE(raster_.line_height, 20);
  g_.SetScale(3, 3);
  EXPECT_EQ(g_.TextWidth("Av a"), G('A').advance + G('v').advance + G(' ').advance + G('a').advance)
      << "unscaled";
  // Latin-1 letters are there too.
  EXPECT_GT(G(static_cast<char>(0xE9)).advance, 0);
}

TEST_F(FontLayout, OneQuadPerVisibleGlyphAlongThePen) {
  g_.DrawText("A a", 100, 40);
  ASSERT_EQ(g_.quads.size(), 2u) << "the space draws nothing";
  const Quad& a = g_.quads[0];
  const Quad& small = g_.quads[1];
  // The pen starts at the given x, and the glyph's own left and top offsets are added to it; the
  // pen itself moves only by advances, including that of the undrawn space.
  EXPECT_FLOAT_EQ(a.v[0].x, 100.0f + G('A').left);
  EXPECT_FLOAT_EQ(a.v[0].y, 40.0f + G('A').top);
  EXPECT_FLOAT_EQ(a.v[2].x - a.v[0].x, static_cast<float>(G('A').w));
  EXPECT_FLOAT_EQ(small.v[0].x, 100.0f + G('A').advance + G(' ').advance + G('a').left);
  EXPECT_EQ(a.texture, small.texture) << "all glyphs share the atlas";
  EXPECT_FLOAT_EQ(a.v[0].u, static_cast<float>(G('A').x));

  // Without this, index 1 below would still be a glyph of the unscaled text.
  g_.quads.clear();
  g_.SetScale(2, 2);
  g_.DrawText("A a", 100, 40);
  // Advances and offsets are doubled but the starting point is not, so the text grows from (100,
  // 40).
  EXPECT_FLOAT_EQ(g_.quads[1].v[0].x, 100.0f + 2.0f * (G('A').advance + G(' ').advance + G('a').left));
  EXPECT_FLOAT_EQ(g_.quads[1].v[0].y, 40.0f + 2.0f * G('a').top);
}

TEST(FontRaster, SmoothHasCoverageLevelsMonoOnlyOnOrOff) {
  if (!fs::exists(kSystemFont)) GTEST_SKIP() << "no system font";
  auto ttf = *platform::ReadBytes(kSystemFont);
  for (bool smooth : {true, false}) {
    auto font = platform::RasteriseFont(ttf, 16, smooth);
    ASSERT_TRUE(font.has_value());
    bool partial = false;
    for (size_t i = 0; i < font->atlas.rgba.size(); i += 4) {
      // The atlas is white throughout and keeps the glyph shapes in alpha alone, so the drawing
      // colour decides how text looks.
      EXPECT_EQ(font->atlas.rgba[i], 255);
      uint8_t a = font->atlas.rgba[i + 3];
      partial |= a != 0 && a != 255;
    }
    // Works both ways: smooth text must have at least one in-between alpha, and mono text must
    // have none.
    EXPECT_EQ(partial, smooth);
    EXPECT_EQ(font->glyphs[31].advance, 0) << "control codes have no glyph";
  }
}

}  // namespace
