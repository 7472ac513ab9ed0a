// Picks this system's lines out of a pad-mapping file.
#include "platform/common/pad_mappings.h"

#include <cctype>

namespace platform {
namespace {

constexpr std::string_view kPlatformField = "platform:";

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter because std::tolower is undefined for negative values, which a plain char
    // above 127 can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Takes the text between the first "platform:" and the next comma, so "platform:Linux," gives from
// 9, comma 14 and the five letters "Linux"; a value with no comma after it does not count.
bool ForSystem(std::string_view line, std::string_view system) {
  const size_t field = line.find(kPlatformField);
  if (field == std::string_view::npos) return false;
  const size_t from = field + kPlatformField.size();
  const size_t comma = line.find(',', from);
  if (comma == std::string_view::npos) return false;
  return SameLetters(line.substr(from, comma - from), system);
}

}  // namespace

std::vector<std::string> PadMappingLines(std::string_view text, std::string_view system) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The cap counts lines kept, not lines read.
  while (start < text.size() && lines.size() < kMaxPadMappings) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // After a last line without a newline this is text.size() + 1, which ends the loop before
    // start is used again.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Measured without the line end, so 1023 characters pass and 1024 do not.
    if (line.empty() || line.front() == '#' || line.size() >= kMaxPadMappingLine) continue;
    // SDL reads a mapping as a C string: a zero byte would cut it elsewhere than we checked.
    if (line.find('\0') != std::string_view::npos) continue;
    if (ForSystem(line, system)) lines.emplace_back(line);
  }
  return lines;
}

}  // namespace platform
