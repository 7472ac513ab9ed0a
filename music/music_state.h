// The music engine's state: instruments, the song's phrases, the pattern being played and
// the song position, in one struct.
#pragma once
#include <cstdint>
#include <string>

// Voices and their numbers, used as indices everywhere in the engine.
enum MusicVoice : int { kVoiceDrumA = 0, kVoiceDrumB = 1, kVoiceBass = 2, kVoiceMelody = 3, kVoiceAccompany = 4 };
constexpr int kVoices = 5;
constexpr int kPatternSteps = 64;
// Voice slots that get mute decisions, and the music's share of the channel table.
constexpr int kMusicSlots = 20;

// Blocks of a song description file, in the order of their numbers.
enum SongBlock : int { kDrums = 0, kChords = 1, kBass = 2, kMelody = 3, kAccompany = 4 };
constexpr int kBlocks = 5;
constexpr int kMaxPhrases = 998;  // per block; later phrase lines are ignored

// Stretch modes of a block.
enum StretchMode : int { kStretchDefault = -1, kStretchFalse = 0, kStretchRandom = 1, kStretchRandomPlus = 2, kStretchDouble = -2 };

// Entries of QRVM_inst: drum set 1 at 1 to 8, drum set 2 at 11 to 18, bass, lead and
// accompaniment at 21, 31 and 41 up.
constexpr int kInstDrumSet1 = 0, kInstDrumSet2 = 10, kInstBass = 20, kInstLead = 30, kInstAccompany = 40;
constexpr int kInstrumentsPerKind = 8;

struct MusicState {
  int QRVM_inst[50] = {};
  int QRVM_PatternHave[5] = {};       // 1 bass, 2 lead, 3 accompaniment: highest number found
  std::string QRVM_Set[5000];         // block s keeps phrase n at s x 1000 + n
  int QRVM_Many[kBlocks] = {};
  int QRVM_Stretch[kBlocks] = {-1, -1, -1, -1, -1};
  int QRVM_SongSeed = 0;
  int QRVM_Tempo = 0;                 // milliseconds per step
  int64_t QRVM_BeatAt = 0;            // the next step is due once the clock is past this
  int QRVM_Playing = 0;
  float QRVM_StereoSeperation = 0.3f;
  int QRVM_SongAt = -1, QRVM_PatternAt = -1, QRVM_RowAt = -1;
  std::string QRVM_Chord;
  float QRVM_Pattern[kVoices][kPatternSteps] = {};
  std::string QRVM_DrumloopA, QRVM_DrumloopB, QRVM_BassBeat, QRVM_MelodyBeat, QRVM_MelodyBeatB;
  int QRVM_PatternUse[5] = {};        // 1 bass, 2 melody, 3 accompaniment: instrument number
  int QRVM_Mute[kMusicSlots] = {};
  int QRVM_MuteAhead[kMusicSlots] = {};
  int QRVM_MuteAheadGo[kMusicSlots] = {};
  // Entries 0 to 19 of the game's channel table: the channel of each music voice, 0 for none.
  int Channel[kMusicSlots] = {};
};

// Read-only: the engine's calls are the only ways to change it (music/music_private.h).
extern const MusicState& Music;

// Back to a fresh process's music state, for tests; frees no sounds.
void ResetMusicState();
