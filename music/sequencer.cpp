// The music engine. No screen of this game starts a song, so the tick has nothing to play
// and no instruments are loaded yet.
#include "music/sequencer.h"

void QRVM_Load() {}

void QRVM_Play() {}
