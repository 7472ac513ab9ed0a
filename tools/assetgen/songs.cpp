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
      "\"1060203010602070\"",
      "\"1036203610362037\"",
      "\"6030703060307430\"",
      "\"1030203010602080\"",
      "\"1006200710062030\"",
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
      "\"q q t q b q t q \"",
      "\"q  qt  tq  qt  t\"",
      "\"q t i t q t i t \"",
      "\"qq t  q qq t  tq\"",
      "\"q   q b q   t b \"",
      "",
      "; Melodies of half a pattern, stretched to a whole one at random.",
      "[Melody]",
      "Stretch RANDOM",
      "\"e t y t e w q w e t e t e   e   \"",
      "\"q w e w t e w e q e w e w q q   \"",
      "\"y t t e w e q q w e t t y t t   \"",
      "\"i y y t e t y t t e w e t e t   \"",
      "\"t e e w q w e q q w w e e t t   \"",
      "\"e e t t y y i i y t e e w w q   \"",
      "\"q e t e t i y i y t y t t e e   \"",
      "\"w e t e w q q e t y t e w e t   \"",
      "\"t y i y t e w e q w e e e w w   \"",
      "\"i i y t y t e w e w q q t q q   \"",
      "\"e w q w e e t t y t e t w e q   \"",
      "\"t t y i y t e e w e t y t e w   \"",
      "\"q q w e t e w q t t y y t e w   \"",
      "\"y y i y t t e t w w e w q w e   \"",
      "",
      "[ACCOMPANY]",
      "STRETCH RANDOM",
      "\"q e t e q e t e \"",
      "\"q t e t i t e t \"",
      "\"e t i t e t i t \"",
      "\"q   e t q   e t \""}},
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
      "; Melodies of 16, 32 and 40 steps: the 40-step ones run on across the patterns.",
      "[MELODY]",
      "STRETCH RANDOM",
      "\"q e t y t e q   w e t e w q w   \"",
      "\"t   y t e   w e q   w   e       \"",
      "\"i y t e t e w q\"",
      "\"e t e w q w e t\"",
      "\"q q e e t t y t e e w w q       \"",
      "\"t e q e t e i   y t e w e   q   \"",
      "\"e w q w e t y   t e w e q w q   w e t   \"",
      "\"y y t e t   q w e   t   y i y t \"",
      "\"q   w e   t   e w   q   t   e   w   q   \"",
      "\"i   t   e   t   y   t   e   w   \"",
      "\"e t i t e t i t y t e w q w e   \"",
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
      "; Melodies of 16 to 32 steps; the 24-step ones run on across the patterns.",
      "[MELODY]",
      "STRETCH RANDOM+",
      "\"q   3   r   t   \"",
      "\"t   7   t   i   \"",
      "\"i   7   t   r   \"",
      "\"t r 3 q 3 r t   7 t r 3 r 3 q   \"",
      "\"q q 3 q r 3 t r 7 t i 7 t   r   \"",
      "\"i 7 i t 7 t r 3 r 3 q q     q   \"",
      "\"t   t 7 t r 3   r 3 q   \"",
      "\"q 3 r   t   7   i   t   r 3 q q \"",
      "\"t 7 i 7 t 7 t r 3   q   \"",
      "\"7   i   t   r   3   r   t       \"",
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
