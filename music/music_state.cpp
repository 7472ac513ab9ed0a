// The music engine's one state struct.
#include "music/music_private.h"

MusicState MusicEngine;
const MusicState& Music = MusicEngine;

void ResetMusicState() { MusicEngine = MusicState{}; }
