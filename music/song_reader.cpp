// The song description reader and the instrument loader.
#include "music/song_reader.h"

#include <cstdint>

#include "music/music_private.h"
#include "music/patterns.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "state/debug_log.h"
#include "state/random.h"

namespace {

// The position of a word is its block number: it indexes the counts and stretch modes and places
// the block's phrases from block * 1000 + 1, so reordering the words renumbers the blocks. They
// are in capitals because headers are compared after Upper.
constexpr const char* kBlockWords[kBlocks] = {"DRUMS", "CHORDS", "BASS", "MELODY", "ACCOMPANY"};

// The melodic kinds: file name, first QRVM_inst entry, QRVM_PatternHave slot.
struct MelodicKind {
  const char* file;
  int first;
  int have;
};
constexpr MelodicKind kMelodic[3] = {{"bass", kInstBass, 1}, {"lead", kInstLead, 2}, {"accompany", kInstAccompany, 3}};

// The seed as the song uses it: times 1024 in 32-bit arithmetic, wrapping as the product does.
int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Strips spaces, tabs and other control bytes, a carriage return included. The unsigned cast keeps
// bytes above 127 from counting as negative and being trimmed too.
std::string Trim(const std::string& line) {
  size_t begin = 0, end = line.size();
  while (begin < end && static_cast<unsigned char>(line[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(line[end - 1]) <= 32) --end;
  return line.substr(begin, end - begin);
}

// Changes ASCII letters only, whatever the locale; other bytes pass through.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Without(const std::string& s, char gone) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != gone) out += c;
  return out;
}

// Returns 0 after logging the reason, so one bad sample does not stop the rest from loading.
int Load(const std::string& path) {
  auto& snd = platform::Snd();
  const int sound = snd.LoadSound(path);
  if (sound == 0) {
    const platform::Failure& failure = snd.LastFailure();
    Debug(failure.missing ? "\tMissing : " + path : "\tDamaged : " + path + failure.InBrackets());
  }
  return sound;
}

}  // namespace

void CountInstruments(const std::string& folder) {
  for (const MelodicKind& kind : kMelodic) {
    MusicEngine.QRVM_PatternHave[kind.have] = 0;
    for (int n = 1; n <= kInstrumentsPerKind; ++n) {
      if (platform::FileType(folder + kind.file + std::to_string(n) + ".wav") == 1) MusicEngine.QRVM_PatternHave[kind.have] = n;
    }
  }
}

void SetInstrumentCounts(int bass, int lead, int accompany) {
  MusicEngine.QRVM_PatternHave[1] = bass;
  MusicEngine.QRVM_PatternHave[2] = lead;
  MusicEngine.QRVM_PatternHave[3] = accompany;
}

void LoadInstruments(const std::string& folder) {
  auto& snd = platform::Snd();
  for (int& inst : MusicEngine.QRVM_inst) {
    if (inst != 0) snd.FreeSound(inst);
    inst = 0;
  }
  for (int n = 1; n <= kInstrumentsPerKind; ++n) {
    const std::string number = std::to_string(n);
    MusicEngine.QRVM_inst[kInstDrumSet1 + n] = Load(folder + "d1-" + number + ".wav");
    MusicEngine.QRVM_inst[kInstDrumSet2 + n] = Load(folder + "d2-" + number + ".wav");
    for (const MelodicKind& kind : kMelodic) {
      const std::string path = folder + kind.file + number + ".wav";
      if (platform::FileType(path) == 1) MusicEngine.QRVM_inst[kind.first + n] = Load(path);
    }
  }
  CountInstruments(folder);
}

void QRVM_Load() {
  Debug("Loading music instruments");
  LoadInstruments("music/");
}

void ReadSongLines(const std::vector<std::string>& lines) {
  for (int s = 0; s < kBlocks; ++s) {
    MusicEngine.QRVM_Many[s] = 0;
    MusicEngine.QRVM_Stretch[s] = kStretchDefault;
  }
  int block = -1;
  for (const std::string& raw : lines) {
    const std::string line = Trim(raw);
    if (line.empty()) continue;
    if (line[0] == '[') {
      const std::string header = Without(Upper(line), ']');
      for (int s = 0; s < kBlocks; ++s)
        if (header == std::string("[") + kBlockWords[s]) block = s;
    }
    if (block >= 0 && Upper(line.substr(0, 7)) == "STRETCH") {
      const std::string upper = Upper(line);
      const struct { const char* word; int mode; } endings[] = {
          {"FALSE", kStretchFalse}, {"RANDOM", kStretchRandom}, {"RANDOM+", kStretchRandomPlus}, {"DOUBLE", kStretchDouble}};
      for (const auto& ending : endings)
        if (EndsWith(upper, ending.word)) MusicEngine.QRVM_Stretch[block] = ending.mode;
    }
    if (block >= 0 && line[0] == '"' && Music.QRVM_Many[block] < kMaxPhrases) {
      ++MusicEngine.QRVM_Many[block];
      MusicEngine.QRVM_Set[block * 1000 + MusicEngine.QRVM_Many[block]] = Without(line, '"');
    }
  }
  // Entries past the counts are never picked; emptying them frees an earlier song's text.
  for (int s = 0; s < kBlocks; ++s)
    for (int n = MusicEngine.QRVM_Many[s] + 1; n <= kMaxPhrases; ++n) MusicEngine.QRVM_Set[s * 1000 + n].clear();
}

std::string SongProblem() {
  for (int s = 0; s < kBlocks; ++s) {
    bool any = false;
    for (int n = 1; n <= Music.QRVM_Many[s]; ++n) {
      const bool empty = Music.QRVM_Set[s * 1000 + n].empty();
      if (empty && s != kChords) return std::string("an empty phrase (number ") + std::to_string(n) + ") in [" + kBlockWords[s] + "]";
      any = any || !empty;
    }
    // Reached with no phrases at all, or in CHORDS when each one is empty.
    if (!any) return std::string("no phrase in [") + kBlockWords[s] + "]";
  }
  return "";
}

void StartSong(int seed, int tempo) {
  auto& sys = platform::Sys();
  SeedRnd(Wrap32(static_cast<int64_t>(seed) * 1024));
  if (seed == -1) {
    seed = Wrap32(sys.Millisecs());
    SeedRnd(Wrap32(static_cast<int64_t>(seed) * 1024));
  }
  MusicEngine.QRVM_SongSeed = seed;
  MusicEngine.QRVM_StereoSeperation = 0.3f;
  MusicEngine.QRVM_Chord.clear();
  MusicEngine.QRVM_SongAt = MusicEngine.QRVM_PatternAt = MusicEngine.QRVM_RowAt = -1;
  MusicEngine.QRVM_BeatAt = sys.Millisecs();
  MusicEngine.QRVM_Tempo = tempo / 2;
  for (int& ahead : MusicEngine.QRVM_MuteAhead) ahead = Rand(0, 1);
  QRVM_NextPattern();
  MusicEngine.QRVM_BeatAt = sys.Millisecs() + 250;
  MusicEngine.QRVM_Playing = 1;
}

std::string ReadSongFile(const std::string& path) {
  const auto lines = platform::ReadLines(path);
  // An unreadable file is taken in as no lines, which still clears the previous song's counts and
  // text.
  ReadSongLines(lines ? *lines : std::vector<std::string>{});
  return lines ? SongProblem() : "no such readable file";
}

void QRVM_NewSong(const std::string& Track, int seed, int tempo) {
  // The phrases of the song in progress are replaced now, so it cannot play on (its voices
  // ring out).
  MusicEngine.QRVM_Playing = 0;
  const std::string path = "music/" + Track + ".ini";
  const std::string problem = ReadSongFile(path);
  if (!problem.empty()) {
    Debug("Song not played : " + path + " : " + problem);
    return;
  }
  StartSong(seed, tempo);
  Debug("Song started : " + path + " (seed " + std::to_string(Music.QRVM_SongSeed) + ")");
}
