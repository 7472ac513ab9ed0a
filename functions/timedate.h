// Time and date helpers.
#pragma once
#include <cstdint>

// The millisecond clock.
int64_t MMillisecs();
