// Reading a file for a decoder, with the reason when it cannot be read.
#include "platform/failure.h"

#include "platform/files.h"

namespace platform {

std::optional<std::vector<uint8_t>> ReadForDecoding(const std::string& path, Failure* failure) {
  auto bytes = ReadBytes(path);
  if (!bytes && failure) {
    // Only the failed read asks whether the file exists, so a good load costs nothing more.
    failure->missing = FileType(path) == 0;
    failure->reason = failure->missing ? "" : "cannot be read";
  }
  return bytes;
}

}  // namespace platform
