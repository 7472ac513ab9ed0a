// The game's song description files in the game folder's music/: the title song, the easy
// game's song and the harder games' song. Each lists, per voice, a few phrases that the
// music engine picks and varies from a seed. Every melodic voice is transposed by the chord
// letter, so the phrases are written over the note q as the chord's root and the chords use
// only roots under which those phrases stay in the song's key: C major (q, r, t, with v and b
// as the F and G below) for "title" and "stroll", C minor over the same roots for "quarry".
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets.h"

namespace assetgen {

namespace {

struct Song {
  const char* name;
  std::vector<std::string> lines;
};

// Drum digits (both kits): 1 kick, 2 snare or rim, 3 closed hat or shaker, 4 open hat or ride
// bell, 5 clap or snap, 6 low tom or conga, 7 high tom or conga, 8 crash or cowbell; 0 rests.
const Song kSongs[] = {
    {"title",
     {"; Title screen: calm, in C major. Drums stretched once (no STRETCH line), so each digit",
      "; is an eighth note.",
      "[DRUMS]",
      "\"1030203010302030\"",
      "\"1003200310032030\"",
      "\"3030303030303430\"",
      "\"1000200010002080\"",
      "",
      "[CHORDS]",
      "\"qrtq\"",
      "\"qqrt\"",
      "\"qrqt\"",
      "\"qvbq\"",
      "\"qqrrttqq\"",
      "\"qrtrqrtq\"",
      "",
      "[BASS]",
      "STRETCH=RANDOM",
      "\"q   q   t   q   \"",
      "\"q  qt  ti  tq  t\"",
      "\"q q b q q q t b \"",
      "",
      "[Melody]",
      "Stretch RANDOM+",
      "\"e   t   y t e w \"",
      "\"q w e   t   e w \"",
      "\"y   t e w   q   \"",
      "\"i   y t e t y   \"",
      "\"t   e   w q w e \"",
      "",
      "[ACCOMPANY]",
      "STRETCH DOUBLE",
      "\"qetiteti\"",
      "\"qtqtetet\"",
      "\"q t e t \""}},
    {"stroll",
     {"; The easy game: bouncy, in C major. Drums in sixteenths.",
      "[DRUMS]",
      "Stretch: false",
      "\"1030503010305030\"",
      "\"1033503310335033\"",
      "\"1000500010105000\"",
      "\"0030003000300030\"",
      "\"1030503010306070\"",
      "",
      "[CHORDS]",
      "\"qrtq\"",
      "\"qqrt\"",
      "\"rtqq\"",
      "\"qrqt\"",
      "\"qqrrttqq\"",
      "",
      "[BASS]",
      "STRETCH FALSE",
      "\"q   q t i   t q \"",
      "\"q  q  q t  t  t \"",
      "\"qiqiqiqtbibibibt\"",
      "",
      "[MELODY]",
      "STRETCH RANDOM",
      "\"q e t y t e q   w e t e w q w   \"",
      "\"t   y t e   w e q   w   e       \"",
      "\"i y t e t e w q\"",
      "\"e t e w q w e t\"",
      "",
      "[ACCOMPANY]",
      "\"q e t e \"",
      "\"qete\"",
      "\"t e q e \"",
      "\"e t i t \""}},
    {"quarry",
     {"; The medium and hard games: driving, in C minor. Drums in sixteenths.",
      "[DRUMS]",
      "STRETCH FALSE",
      "\"1030203010302030\"",
      "\"1131203011312030\"",
      "\"1060207010602070\"",
      "\"3430343034303430\"",
      "\"1000200010002000\"",
      "",
      "[CHORDS]",
      "\"qqrt\"",
      "\"qrtq\"",
      "\"qqtr\"",
      "\"qbvb\"",
      "\"qqqqrrtt\"",
      "",
      "[BASS]",
      "STRETCH RANDOM+",
      "\"qqiqqiqqqqiqq3r \"",
      "\"q q q q q q q q \"",
      "\"qq qq q3 qq qq r\"",
      "\"q  q  q 7q  q  3\"",
      "",
      "[MELODY]",
      "STRETCH=DOUBLE",
      "\"q3rt\"",
      "\"t7ti\"",
      "\"i7tr\"",
      "\"t r 3 q \"",
      "",
      "[ACCOMPANY]",
      "STRETCH FALSE",
      "\"q t 3 t q t 3 t \"",
      "\"q3t3q3t3\"",
      "\"i t 3 q \""}},
};

}  // namespace

void MakeSongs(const std::string& musicDir) {
  for (const Song& song : kSongs) {
    const std::string path = musicDir + "/" + song.name + ".ini";
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : song.lines) out << line << "\r\n";
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace assetgen
