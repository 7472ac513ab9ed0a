// Pattern generation. The generator is reseeded from the song seed and the position before
// every decision, so a song file and a seed always give the same song.
#include "music/patterns.h"

#include <cstdint>

#include "music/music_private.h"
#include "state/random.h"

namespace {

// The seed for a song position: seed x 1024 + offsets, in 32-bit arithmetic.
int32_t PositionSeed(int offset) {
  const uint32_t v = static_cast<uint32_t>(Music.QRVM_SongSeed) * 1024u + static_cast<uint32_t>(Music.QRVM_PatternAt) +
                     static_cast<uint32_t>(Music.QRVM_SongAt) + static_cast<uint32_t>(offset);
  return static_cast<int32_t>(v);
}

std::string Pick(int block, int skip, bool stretch) {
  SeedRnd(PositionSeed(skip));
  SkipRnd(static_cast<int64_t>(Music.QRVM_SongAt) * 4 + skip);
  // Rand(1, 0) of an empty block gives 0 or 1, both empty entries.
  const std::string& phrase = Music.QRVM_Set[block * 1000 + Rand(1, Music.QRVM_Many[block])];
  if (!stretch) return phrase;
  const int fs = Rand(0, 2);
  return Stretched(phrase, StretchTimes(Music.QRVM_Stretch[block], fs));
}

// The character at `pos` of a phrase that repeats; a space for an empty phrase, which has
// no position to read (the reader refuses such songs, this keeps the modulo safe).
char At(const std::string& phrase, int64_t pos) {
  return phrase.empty() ? ' ' : phrase[static_cast<size_t>(pos) % phrase.size()];
}

float DrumValue(char c) { return c >= '0' && c <= '9' ? static_cast<float>(c - '0') : 0.0f; }

float MelodicValue(char c) { return c == ' ' ? 0.0f : NoteValue(c); }

}  // namespace

int StretchTimes(int mode, int fs) {
  switch (mode) {
    case kStretchFalse: return 0;
    case kStretchRandom: return fs == 0 ? 0 : 1;
    case kStretchRandomPlus: return fs;
    case kStretchDouble: return 2;
    default: return 1;
  }
}

std::string Stretched(const std::string& phrase, int times) {
  std::string out = phrase;
  for (int t = 0; t < times; ++t) {
    std::string wide;
    wide.reserve(out.size() * 2);
    for (char c : out) {
      wide += c;
      wide += ' ';
    }
    out.swap(wide);
  }
  return out;
}

float NoteValue(char note) {
  // Single-precision values exactly as the note table gives them.
  switch (note >= 'A' && note <= 'Z' ? static_cast<char>(note - 'A' + 'a') : note) {
    case 's': return 0.5295f;
    case 'x': return 0.561f;
    case 'd': return 0.5945f;
    case 'c': return 0.63f;
    case 'v': return 0.6675f;
    case 'g': return 0.707f;
    case 'b': return 0.749f;
    case 'h': return 0.7935f;
    case 'n': return 0.841f;
    case 'j': return 0.891f;
    case 'm': return 0.944f;
    case 'q': return 1.0f;
    case '2': return 1.059f;
    case 'w': return 1.122f;
    case '3': return 1.189f;
    case 'e': return 1.26f;
    case 'r': return 1.335f;
    case '5': return 1.414f;
    case 't': return 1.498f;
    case '6': return 1.587f;
    case 'y': return 1.682f;
    case '7': return 1.782f;
    case 'u': return 1.888f;
    case 'i': return 2.0f;
    case '9': return 2.118f;
    case 'o': return 2.244f;
    case '0': return 2.378f;
    case 'p': return 2.52f;
    case '[': return 2.67f;
    case '=': return 2.828f;
    case ']': return 2.996f;
    default: return 0.0f;  // z (a rest) and every other character
  }
}

float QRVM_NoteVal(const std::string& note) { return note.empty() ? 0.0f : NoteValue(note[0]); }

std::string QRVM_Chords(int skip) { return Pick(kChords, skip, false); }
std::string QRVM_DrumLoop(int skip) { return Pick(kDrums, skip, true); }
std::string QRVM_BassRhythm(int skip) { return Pick(kBass, skip, true); }
std::string QRVM_MelodyTune(int skip) { return Pick(kMelody, skip, true); }
std::string QRVM_AccompanyTune(int skip) { return Pick(kAccompany, skip, true); }

void QRVM_NextPattern() {
  MusicState& m = MusicEngine;
  SeedRnd(PositionSeed(0));
  ++m.QRVM_SongAt;
  ++m.QRVM_PatternAt;
  if (m.QRVM_PatternAt > static_cast<int64_t>(m.QRVM_Chord.size() / 4) || m.QRVM_Chord.empty()) {
    for (int k = 1; k <= 3; ++k) m.QRVM_PatternUse[k] = Rand(1, m.QRVM_PatternHave[k]);
    m.QRVM_PatternAt = 1;
    m.QRVM_Chord = QRVM_Chords(13);
    for (int slot = 0; slot < kMusicSlots; ++slot) {
      m.QRVM_Mute[slot] = m.QRVM_MuteAhead[slot];
      m.QRVM_MuteAhead[slot] = Rand(0, 1);
      m.QRVM_MuteAheadGo[slot] = Rand(1, 2);
    }
    // Never both drums silent, and never bass and melody both silent.
    if (m.QRVM_Mute[kVoiceDrumA] != 0 && m.QRVM_Mute[kVoiceDrumB] == 1) m.QRVM_Mute[Rand(kVoiceDrumA, kVoiceDrumB)] = 0;
    if (m.QRVM_Mute[kVoiceBass] != 0 && m.QRVM_Mute[kVoiceMelody] != 0) m.QRVM_Mute[Rand(kVoiceBass, kVoiceMelody)] = 0;
    m.QRVM_DrumloopA = QRVM_DrumLoop(3);
    m.QRVM_DrumloopB = QRVM_DrumLoop(7);
    m.QRVM_BassBeat = QRVM_BassRhythm(13);
    m.QRVM_MelodyBeat = QRVM_MelodyTune(19);
    m.QRVM_MelodyBeatB = QRVM_AccompanyTune(29);
  }
  for (int r = 0; r < kPatternSteps; ++r) {
    const int64_t q = static_cast<int64_t>(m.QRVM_PatternAt - 1) * kPatternSteps + r;
    m.QRVM_Pattern[kVoiceDrumA][r] = DrumValue(At(m.QRVM_DrumloopA, r));
    m.QRVM_Pattern[kVoiceDrumB][r] = DrumValue(At(m.QRVM_DrumloopB, r));
    m.QRVM_Pattern[kVoiceBass][r] = MelodicValue(At(m.QRVM_BassBeat, q));
    m.QRVM_Pattern[kVoiceMelody][r] = MelodicValue(At(m.QRVM_MelodyBeat, q));
    m.QRVM_Pattern[kVoiceAccompany][r] = MelodicValue(At(m.QRVM_MelodyBeatB, q));
  }
}

void SetSongPosition(int song_at, int pattern_at) {
  MusicEngine.QRVM_SongAt = song_at;
  MusicEngine.QRVM_PatternAt = pattern_at;
}

void SetVoiceMutes(int v, int now, int ahead, int go) {
  if (v < 0 || v >= kMusicSlots) return;
  MusicEngine.QRVM_Mute[v] = now;
  MusicEngine.QRVM_MuteAhead[v] = ahead;
  MusicEngine.QRVM_MuteAheadGo[v] = go;
}
