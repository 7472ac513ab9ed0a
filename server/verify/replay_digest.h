// Which game a replay holds, for keeping one row of a replay per table: the same game sent
// again, re-encoded by another build or with another record time stamp, is the same replay.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace scored {

// A digest (64 hexadecimal digits, BLAKE2b) of the game in replay `bytes`: its rules version,
// week, difficulty, the score and level it ends on, and its controls step by step. Left out
// is what does not change the game: the build text (what made it), the slow-system flag
// (drawing only), the header's ending flag (the server takes the ending from the play), and
// how the steps are split into runs and their numbers into bytes. "" for bytes the replay
// reader refuses, which no replay check passes.
std::string ReplayDigest(std::string_view bytes);
// The digits of a ReplayDigest, all of them lowercase hexadecimal.
inline constexpr size_t kReplayDigestDigits = 64;

}  // namespace scored
