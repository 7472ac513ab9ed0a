// vornic-scored's hidden mode, run by server/replay_check.h in a child process of its own: one
// replay read from standard input, played through the game's play loop on the headless
// back-end, and its verdict line (VerdictLine or RefusalLine) written to standard output.
#pragma once

namespace scored {

// The argument that starts the hidden mode, followed by "--week" and the catalogue number.
inline constexpr char kCheckReplayMode[] = "--check-replay";

// Runs the check for the game of catalogue number `week`; the exit status.
int CheckReplayChild(int week);

}  // namespace scored
