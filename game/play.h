// The play loop: one whole game, from level 1 until the game is over.
#pragma once

// Plays a game and returns when it is over (the record has been added by then).
void PlayGame();
