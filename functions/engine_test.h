// The engine test: measures how many sprites this machine draws per frame at the target
// rate and sets the drawing budgets from it.
#pragma once

// Runs the test (about six seconds on a capable machine), drawing its own frames through
// the frame hook. Sets the drawing budgets, App.UseFPS and, on a slow machine, slow-system mode.
// Slow-system mode that an earlier test set is measured again and ends on a machine that
// keeps up; the player's own choice of it stays. A run in which not even the first count
// (1000 sprites) held the rate measured nothing and leaves the mode as it was.
void AimFor(int fa, int fz);

// Frames timed per sprite count, and invisible sprites drawn in each frame of the intro.
constexpr int kFramesPerCount = 8;
constexpr int kWarmUpSprites = 500;

// The median of one count's frame rates (sorts them): the figure a count is judged on.
int MedianRate(int (&rates)[kFramesPerCount]);

// The verdict on one sprite count `ff` after its frames ran at `rate` frames per second:
// records ff in `ft` when the rate held the pass mark fa - 2, and returns true when the
// measurement stops here. The first count (500) only warms up.
bool JudgeEngineCount(int ff, int rate, int fa, int& ft);

// Sets the budgets from the highest count that held (`ft`) for target `fa`, logs them and
// applies the lower limits (slow-system mode when fewer than 1000 main sprites).
void EngineBudgets(int ft, int fa);
