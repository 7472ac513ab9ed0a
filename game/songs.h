// Which song plays where: the title screen's and a game's.
#pragma once
#include <string>

// Starts the title screen's song with a seed from the clock.
void PlayTitleSong();
// The tempo the game plays a track at (milliseconds per two steps); 250 for a track it
// does not play.
int TrackTempo(const std::string& track);
// Starts the song of a game of `difficulty`, with a seed from the clock.
void PlayGameSong(int difficulty);
