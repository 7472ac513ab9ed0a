// vornic-tool song FILE SEED PATTERNS: prints the patterns the music engine builds from a
// song description file and a seed, for checking a song by eye and comparing builds.
#include <cstdio>
#include <string>
#include <vector>

#include "music/music_state.h"
#include "music/patterns.h"
#include "music/song_reader.h"
#include "platform/headless/headless.h"
#include "tools/vornic-tool/command.h"

namespace {
constexpr const char* kUsage = "song FILE SEED PATTERNS  (SEED 0 up, PATTERNS 1 up)";
constexpr int kToolTempo = 250;  // the patterns do not depend on it

int RunSong(const std::vector<std::string>& args) {
  int seed = 0, patterns = 0;
  if (args.size() != 3 || !tool::ParseInt(args[1], seed) || !tool::ParseInt(args[2], patterns) || seed < 0 ||
      patterns < 1) {
    std::fprintf(stderr, "usage: vornic-tool %s\n", kUsage);
    return 2;
  }
  platform::headless::Install();
  const std::string& file = args[0];
  CountInstruments(tool::FolderOf(file));
  const std::string problem = ReadSongFile(file);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s cannot be played: %s\n", file.c_str(), problem.c_str());
    return 1;
  }
  StartSong(seed, kToolTempo);
  const MusicState& m = Music;
  for (int p = 1; p <= patterns; ++p) {
    if (p > 1) QRVM_NextPattern();
    std::string head = "pattern " + std::to_string(p) + " chord " + m.QRVM_Chord + " use";
    for (int k = 1; k <= 3; ++k) head += " " + std::to_string(m.QRVM_PatternUse[k]);
    head += " mute";
    for (int v = 0; v < kVoices; ++v) head += " " + std::to_string(m.QRVM_Mute[v]);
    tool::PrintLine(head);
    for (int r = 0; r < kPatternSteps; ++r) {
      std::printf("%d %d %d %.4f %.4f %.4f\n", r, static_cast<int>(m.QRVM_Pattern[0][r]),
                  static_cast<int>(m.QRVM_Pattern[1][r]), m.QRVM_Pattern[2][r], m.QRVM_Pattern[3][r],
                  m.QRVM_Pattern[4][r]);
    }
  }
  return 0;
}

const tool::Command kSong("song", kUsage, RunSong);
}  // namespace
