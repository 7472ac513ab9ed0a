// The engine test: measures how many sprites this machine draws per frame at the target
// rate and sets the drawing budgets from it.
#pragma once

void AimFor(int fa, int fz);
