// Score records and the scrambled score file.
#pragma once

// Derives the default scrambling key from the title and the game's key.
void GetUniqueKey();
// Reads the local score file of the current (game) folder.
void LoadScores();
// Writes the local score file into the current (game) folder.
void SaveScores();
