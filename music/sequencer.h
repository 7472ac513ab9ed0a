// The sequencer: plays the current pattern in time on the five voices. The frame hook calls
// QRVM_Play once per frame.
#pragma once

// QRVM_Load and QRVM_NewSong too, for the framework, which includes only this header.
#include "music/song_reader.h"

// Plays the step that is due, if any: at most one step per call, so after a stall the song
// catches up one step per frame. Returns at once while no song plays.
void QRVM_Play();
// Stops playback and every music voice, and empties their channel entries.
void QRVM_Stop();
// Stops music voice `voice` (0 to 19) when it is playing and empties its entry.
void StopMusicVoice(int voice);
// The stereo offset of the side voices for the notes started from now on.
void QRVM_Pan(float fnf);
