// Every loader says why a file gave nothing, through the platform service that loaded it:
// missing (no reason needed) or damaged, with libpng's, FreeType's, the WAV reader's or the
// Ogg reader's reason.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "support/fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Fixture(const std::string& path) {
  auto bytes = platform::ReadBytes(VORNIC_SOURCE_DIR + path);
  EXPECT_TRUE(bytes.has_value()) << path;
  return bytes.value_or(Bytes{});
}

Bytes Cut(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// A PNG whose header claims another size (its checksum fixed, so only the size lies).
Bytes ClaimingSize(Bytes png, uint32_t w, uint32_t h) {
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
    png[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
  }
  const uint32_t crc = static_cast<uint32_t>(crc32(0, &png[12], 17));
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return png;
}

// The PNG with one byte of its image data chunk's checksum changed.
Bytes WithBrokenChecksum(Bytes png) {
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 |
                            uint32_t{png[at + 2]} << 8 | png[at + 3];
    if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) {
      png[at + 8 + length] ^= 0x55;
      return png;
    }
    at += 12 + length;
  }
  ADD_FAILURE() << "no image data chunk";
  return png;
}

// A canonical 44-byte WAV header claiming `data_bytes` of 16-bit mono at `rate`, without
// the samples.
Bytes WavHeader(uint32_t rate, uint32_t data_bytes) {
  Bytes b;
  auto put = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&b](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
  };
  tag("RIFF");
  put(36 + data_bytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(rate, 4);
  put(rate * 2, 4);
  put(2, 2);
  put(16, 2);
  tag("data");
  put(data_bytes, 4);
  return b;
}

enum class Loader { kImage, kStrip, kFont, kSound };

class FailureReasons : public testing_support::HeadlessTest {
 protected:
  // Loads `bytes` written as `name` (or nothing there at all when `bytes` is null) and
  // returns the service's failure after a load that must give 0.
  platform::Failure Load(Loader loader, const std::string& name, const Bytes* bytes) {
    if (bytes) {
      EXPECT_TRUE(platform::SaveFileAtomically(
          name, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
    }
    auto& gfx = platform::Gfx();
    auto& snd = platform::Snd();
    switch (loader) {
      case Loader::kImage:
        EXPECT_EQ(gfx.LoadImage(name, 0), 0) << name;
        return gfx.LastFailure();
      case Loader::kStrip:
        EXPECT_EQ(gfx.LoadAnimImage(name, 16, 16, 0, 64, 0), 0) << name;
        return gfx.LastFailure();
      case Loader::kFont:
        EXPECT_EQ(gfx.LoadFont(name, 24, true), 0) << name;
        return gfx.LastFailure();
      case Loader::kSound:
        EXPECT_EQ(snd.LoadSound(name), 0) << name;
        return snd.LastFailure();
    }
    return {};
  }
};

TEST_F(FailureReasons, EachLoaderSaysWhyAFileGaveNothing) {
  platform::Gfx().OpenDisplay(800, 600, 0, 60);
  platform::Pixmap cells;
  cells.width = cells.height = 16;
  cells.rgba.assign(16 * 16 * 4, 200);
  const Bytes png = platform::EncodePng(cells, 9);
  const Bytes ogg = Fixture("/tests/data/tone.ogg");
  Bytes junk(3000);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 131 + 7);

  const struct Case {
    Loader loader;
    const char* name;
    Bytes bytes;
    const char* reason;
  } cases[] = {
      {Loader::kImage, "crc.png", WithBrokenChecksum(png), "libpng: IDAT: CRC error"},
      {Loader::kImage, "cut.png", Cut(png, png.size() - 30), "file ends early"},
      {Loader::kImage, "huge.png", ClaimingSize(png, 16384, 16384), "16384 x 16384 pixels is too large"},
      {Loader::kImage, "text.png", Bytes{'h', 'e', 'l', 'l', 'o', '!', '!', '!', '!'}, "not a PNG file"},
      {Loader::kImage, "empty.png", {}, "empty file"},
      {Loader::kStrip, "small.png", png, "16 x 16 pixels do not hold 64 frames of 16 x 16"},
      {Loader::kFont, "junk.ttf", junk, "FreeType: unknown file format"},
      {Loader::kSound, "header.wav", WavHeader(22050, 4000), "data chunk cut short"},
      {Loader::kSound, "slow.wav", WavHeader(500, 0), "unsupported rate of 500 Hz"},
      {Loader::kSound, "bare.wav", Cut(WavHeader(22050, 0), 12), "no format chunk"},
      {Loader::kSound, "cut.ogg", Cut(ogg, ogg.size() / 2), "cut short"},
      {Loader::kSound, "junk.ogg", junk, "neither a WAV nor an Ogg file"},
  };
  for (const Case& c : cases) {
    const platform::Failure failure = Load(c.loader, c.name, &c.bytes);
    EXPECT_FALSE(failure.missing) << c.name;
    EXPECT_EQ(failure.reason, c.reason) << c.name;
    EXPECT_EQ(failure.InBrackets(), std::string(" (") + c.reason + ")") << c.name;
  }
  for (Loader loader : {Loader::kImage, Loader::kStrip, Loader::kFont, Loader::kSound}) {
    const platform::Failure failure = Load(loader, "not-there", nullptr);
    EXPECT_TRUE(failure.missing);
    EXPECT_EQ(failure.InBrackets(), "");
  }
}

}  // namespace
