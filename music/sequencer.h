// The procedural music engine: instruments and the per-frame sequencer tick.
#pragma once

// Loads the instrument samples of the game folder's "music/" folder.
void QRVM_Load();
// One sequencer tick; returns at once while no song plays.
void QRVM_Play();
