// Pattern generation: from the song's phrases, its seed and the song position, the chord
// progression, phrases, instruments and mute states of each progression and the 64 steps of
// each pattern.
#pragma once
#include <string>

// Builds the next pattern into QRVM_Pattern (a new progression when the current one ended).
void QRVM_NextPattern();

// Moves the song to its pattern `song_at` and pattern `pattern_at` of the progression; the
// next QRVM_NextPattern goes on from there.
void SetSongPosition(int song_at, int pattern_at);
// Voice slot v's mute decisions: muted in this progression (1), muted in the next (1), and
// for a voice muted now but not next, when it comes in early (1: the last chord, 2: the last
// 8 steps).
void SetVoiceMutes(int v, int now, int ahead, int go);

// The phrase pickers; `skip` varies the random stream. All but QRVM_Chords return the phrase
// stretched by its block's stretch mode.
std::string QRVM_Chords(int skip);
std::string QRVM_DrumLoop(int skip);
std::string QRVM_BassRhythm(int skip);
std::string QRVM_MelodyTune(int skip);
std::string QRVM_AccompanyTune(int skip);

// The playback rate of a note letter relative to the letter q (either case); 0 for a rest,
// any other character and the empty text.
float QRVM_NoteVal(const std::string& note);
float NoteValue(char note);

// How many times (0, 1 or 2) a phrase of a block in stretch `mode` is stretched for draw fs.
int StretchTimes(int mode, int fs);
// Each character followed by one space, `times` over.
std::string Stretched(const std::string& phrase, int times);
