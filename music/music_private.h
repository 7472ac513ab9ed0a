// The music engine's state for writing: for the files of music/ alone, which the test
// Layers.PrivateHeadersStayInTheirFolder keeps so. Everyone else reads the const Music.
#pragma once
#include "music/music_state.h"

extern MusicState MusicEngine;
