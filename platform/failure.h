// Why a load or an open failed, kept by the service where it failed (as SDL keeps its
// SDL_GetError text), so the caller can still return 0 or false and the log can say why.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Failure {
  bool missing = false;  // the file was not there at all
  std::string reason;    // what went wrong, e.g. "libpng: IDAT: CRC error"; may be empty

  // " (reason)", or nothing without a reason: for appending to a log line.
  std::string InBrackets() const { return reason.empty() ? "" : " (" + reason + ")"; }
};

// The whole file for a decoder. When it cannot be read, `failure` (when given) says
// whether it was missing or there but unreadable.
std::optional<std::vector<uint8_t>> ReadForDecoding(const std::string& path, Failure* failure);

}  // namespace platform
