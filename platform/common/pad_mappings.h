// The lines of a pad-mapping file ("gamecontrollerdb.txt", as SDL's game-controller
// database writes it) that apply to this system, bounded so that a damaged or hostile file
// costs little: SDL's own list of mappings is searched from the start for each line added.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Far above the real database's lines for any one system (under a thousand).
constexpr size_t kMaxPadMappings = 4000;
// Real lines are a few hundred characters.
constexpr size_t kMaxPadMappingLine = 1024;

// The lines whose "platform:" field names `system` (compared without regard to case, as
// SDL does), with their line ends taken off; blank lines, comments (#), lines for other
// systems, lines without that field and overlong lines are skipped; at most kMaxPadMappings.
std::vector<std::string> PadMappingLines(std::string_view text, std::string_view system);

}  // namespace platform
