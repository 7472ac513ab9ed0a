// The music engine's one state struct.
#include "music/music_state.h"

MusicState Music;

void ResetMusicState() { Music = MusicState{}; }
