// Back to the state of a fresh process in every layer, for tests: each layer's reset
// (game/reset.h, functions/reset.h, state/reset.h), the word bank's, and the hooks again.
#pragma once

void ResetAllState();
