// Instruments and songs: loading the samples of the game folder's "music/" folder, reading
// a song description file, and starting a song.
#pragma once
#include <string>
#include <vector>

// Loads the instrument samples from "music/" (relative to the game folder); may be called
// again at any time and then replaces them all.
void QRVM_Load();
// Reads "music/" + Track + ".ini" and starts it with `seed` (-1: the clock) and `tempo`
// (milliseconds per two steps). A missing file plays nothing; a file that cannot be played
// is refused with a line in Debug.txt and leaves QRVM_Playing at 0.
void QRVM_NewSong(const std::string& Track, int seed, int tempo);

// --- The steps of the two above, for the maintenance tool and the tests ---

// Loads the samples of `folder` (ending in "/") into QRVM_inst, freeing the previous ones.
void LoadInstruments(const std::string& folder);
// Sets QRVM_PatternHave from the bass, lead and accompaniment files present in `folder`.
void CountInstruments(const std::string& folder);
// Sets QRVM_PatternHave as given, as CountInstruments would for a folder holding that many.
void SetInstrumentCounts(int bass, int lead, int accompany);
// Resets the phrase counts and stretch modes, then takes in the lines of a song description.
void ReadSongLines(const std::vector<std::string>& lines);
// Why the song read last cannot be played, or "" when it can: every block needs a phrase
// that is not empty, and the blocks read by position (all but CHORDS) no empty phrase.
std::string SongProblem();
// Reads a song description file by path: "" when it can be played, else why not.
std::string ReadSongFile(const std::string& path);
// Seeds the song, builds its first pattern and starts it (the song must be playable).
void StartSong(int seed, int tempo);
