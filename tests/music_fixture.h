// A scratch game folder with a "music/" folder of stand-in samples and song files, for the
// music engine's tests.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "asset_fixture.h"
#include "music/music_state.h"
#include "music/patterns.h"
#include "music/sequencer.h"
#include "music/song_reader.h"
#include "platform/files.h"

namespace music_fixture {

// Splits `text` at line feeds, as a song file's lines.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A playable song whose blocks hold the given phrase lines (quotes added) and stretch lines.
inline std::string Song(const std::string& drums, const std::string& chords, const std::string& bass,
                        const std::string& melody, const std::string& accompany,
                        const std::string& stretch = "STRETCH FALSE") {
  return "[DRUMS]\n" + stretch + "\n\"" + drums + "\"\n[CHORDS]\n\"" + chords + "\"\n[BASS]\n" + stretch + "\n\"" +
         bass + "\"\n[MELODY]\n" + stretch + "\n\"" + melody + "\"\n[ACCOMPANY]\n" + stretch + "\n\"" + accompany +
         "\"\n";
}

class MusicTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_TRUE(platform::CreateDir(scratch + "music"));
  }

  // Writes stand-in samples (5 s long, so notes are still sounding when looked at).
  void WriteSamples(const std::vector<std::string>& names) {
    for (const std::string& name : names)
      asset_fixture::WriteBytes(scratch + "music/" + name + ".wav", asset_fixture::WavBytes(22050 * 5));
  }
  void WriteFullKit() {
    std::vector<std::string> names;
    for (int n = 1; n <= 8; ++n) {
      names.push_back("d1-" + std::to_string(n));
      names.push_back("d2-" + std::to_string(n));
    }
    for (const char* kind : {"bass", "lead", "accompany"}) names.push_back(std::string(kind) + "1");
    WriteSamples(names);
  }
  void WriteSong(const std::string& track, const std::string& text) {
    ASSERT_TRUE(platform::SaveFileAtomically(scratch + "music/" + track + ".ini", text));
  }
};

}  // namespace music_fixture
