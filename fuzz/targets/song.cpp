// Fuzz target for the song description reader, and for the pattern generator and sequencer
// running whatever song it accepts.
#include <string>
#include <vector>

#include "fuzz/targets/targets.h"
#include "music/music_state.h"
#include "music/patterns.h"
#include "music/sequencer.h"
#include "music/song_reader.h"
#include "platform/headless/headless.h"

namespace fuzz {

namespace {
// Lines as the file reader gives them: a line feed ends a line; the reader's trimming takes
// a carriage return before it.
std::vector<std::string> SplitLines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n')
      lines.emplace_back();
    else
      lines.back() += static_cast<char>(data[i]);
  }
  return lines;
}

bool IsNoteValue(float v) { return v == 0 || (v >= 0.5295f && v <= 2.996f); }
}  // namespace

int FuzzSong(const uint8_t* data, size_t size) {
  ResetMusicState();
  SetInstrumentCounts(1, 2, 3);
  ReadSongLines(SplitLines(data, size));
  for (int s = 0; s < kBlocks; ++s)
    if (Music.QRVM_Many[s] < 0 || Music.QRVM_Many[s] > kMaxPhrases) Fail("song: phrase count outside 0 to 998");
  if (!SongProblem().empty()) return 0;
  // A back-end of its own for each input, so nothing is left behind for the next.
  platform::headless::Headless h = platform::headless::Install();
  StartSong(static_cast<int>(size), 250);
  // Three progressions' worth of patterns at a late song position, then a few played steps.
  SetSongPosition(5000, Music.QRVM_PatternAt);
  for (int p = 0; p < 6; ++p) {
    QRVM_NextPattern();
    if (Music.QRVM_PatternAt < 1) Fail("song: pattern position below 1");
    for (int r = 0; r < kPatternSteps; ++r) {
      for (int v : {kVoiceDrumA, kVoiceDrumB}) {
        const float d = Music.QRVM_Pattern[v][r];
        if (d < 0 || d > 9 || d != static_cast<float>(static_cast<int>(d))) Fail("song: drum value not a digit");
      }
      for (int v : {kVoiceBass, kVoiceMelody, kVoiceAccompany})
        if (!IsNoteValue(Music.QRVM_Pattern[v][r])) Fail("song: note value outside the note table");
    }
  }
  for (int step = 0; step < 70; ++step) {
    h.system->now_ms = Music.QRVM_BeatAt + 1;
    QRVM_Play();
  }
  QRVM_Stop();
  platform::Uninstall();
  return 0;
}

}  // namespace fuzz
