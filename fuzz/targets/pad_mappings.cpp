// Fuzz target for the picking of this system's lines out of a pad-mapping file
// ("gamecontrollerdb.txt" beside the setup file), before SDL parses each line it is given.
#include "platform/common/pad_mappings.h"

#include <string>
#include <string_view>

#include "fuzz/targets/targets.h"

namespace fuzz {

int FuzzPadMappings(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto lines = platform::PadMappingLines(text, "Linux");
  if (lines.size() > platform::kMaxPadMappings) Fail("pad mappings: more lines than the cap");
  for (const std::string& line : lines) {
    if (line.size() >= platform::kMaxPadMappingLine) Fail("pad mappings: an overlong line");
    if (line.find('\n') != std::string::npos || line.find('\0') != std::string::npos)
      Fail("pad mappings: a line end or zero byte kept");
    if (text.find(line) == std::string_view::npos) Fail("pad mappings: a line not in the file");
  }
  return 0;
}

}  // namespace fuzz
