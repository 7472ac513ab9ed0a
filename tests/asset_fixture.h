// Small asset files made by the tests themselves (PNG strips, WAV beeps, a TrueType copy)
// and the game folder tree that asset loading and display changes work in.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/image.h"
#include "state/app.h"
#include "state/debug_log.h"
#include "support/fixture.h"

namespace asset_fixture {

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(platform::SaveFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

inline std::vector<uint8_t> PngBytes(int w, int h) {
  platform::Pixmap p;
  p.width = w;
  p.height = h;
  p.rgba.assign(static_cast<size_t>(w) * h * 4, 200);
  return platform::EncodePng(p, 1);
}

// A mono 16-bit WAV of `samples` samples at 22050 Hz.
inline std::vector<uint8_t> WavBytes(int samples) {
  std::vector<uint8_t> out;
  auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&out](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  const uint32_t data = static_cast<uint32_t>(samples) * 2;
  tag("RIFF");
  put(36 + data, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);          // PCM
  put(1, 2);          // mono
  put(22050, 4);
  put(22050 * 2, 4);  // bytes per second
  put(2, 2);
  put(16, 2);
  tag("data");
  put(data, 4);
  for (int i = 0; i < samples; ++i) put(static_cast<uint32_t>((i % 50) * 400), 2);
  return out;
}

inline const char* const kFontSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kFaces[] = {"SVBasicManual", "November", "Blue Highway",
                                     "Acknowledge TT QVX"};

// Every file LoadCommon and LoadGame read, in `files` (the "Files/" folder): the four faces,
// the strips at their cell counts, the jingle, and the sound effects numbered in `sfx`.
inline void WriteAssets(const std::string& files, const std::vector<int>& sfx) {
  namespace fs = std::filesystem;
  const std::string common = files + "Common/", game = files + GameFolder();
  for (const char* face : kFaces) fs::copy_file(kFontSource, common + face + ".ttf");
  WriteBytes(common + "icons.png", PngBytes(16 * 16, 16 * 4));
  WriteBytes(common + "logo.png", PngBytes(300, 100));
  WriteBytes(common + "Kavmor.png", PngBytes(120, 60));
  fs::copy_file(std::string(VORNIC_SOURCE_DIR) + "/tests/data/tone.ogg", common + "open.ogg");
  WriteBytes(game + "badges.png", PngBytes(64 * 4, 64 * 4));
  WriteBytes(game + "logo.png", PngBytes(400, 120));
  WriteBytes(game + "Wah.png", PngBytes(64 * 8, 64));
  WriteBytes(game + "bg.png", PngBytes(64 * 4, 64 * 2));
  for (int n : sfx) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.wav", n);
    WriteBytes(game + name, WavBytes(2205));
  }
}

// A scratch game tree with the debug log open in "Files/" and the game folder current, as
// start-up leaves it.
class GameFolderTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    MakeGameTree(false);
    files = scratch + "Files/";
    ASSERT_TRUE(platform::ChangeDir(files));
    OpenDebugLog();
    ASSERT_TRUE(EnterGameFolder());
  }

  std::vector<std::string> LogLines() const {
    auto lines = platform::ReadLines(files + "Debug.txt");
    return lines ? *lines : std::vector<std::string>{};
  }

  // True when `wanted` appears in the log in this order (other lines may come between).
  bool LogHasInOrder(const std::vector<std::string>& wanted) const {
    const auto lines = LogLines();
    size_t at = 0;
    for (const auto& line : lines) {
      if (at < wanted.size() && line == wanted[at]) ++at;
    }
    return at == wanted.size();
  }

  // Makes every frame the headless back-end shows take `ms` extra, so the engine test sees a
  // slow machine and stops after its first judged count.
  void SlowFrames(int ms) {
    auto* sys = hl.system;
    hl.graphics->on_flip = [sys, ms](int) { sys->now_ms += ms; };
  }

  std::string files;  // the scratch "Files/" folder, with a trailing '/'
};

}  // namespace asset_fixture
