/*
 * Maps names to spans of bytes owned elsewhere; registering a name again replaces its span.
 */
#include "platform/resources.h"

#include <map>

namespace platform {
namespace {
// Built on the first call, so registration works even during static initialisation.
std::map<std::string, std::span<const uint8_t>>& Table() {
  static std::map<std::string, std::span<const uint8_t>> table;
  return table;
}
}  // namespace

void RegisterResource(const std::string& name, std::span<const uint8_t> data) {
  Table()[name] = data;
}

std::span<const uint8_t> FindResource(const std::string& name) {
  auto it = Table().find(name);
  return it == Table().end() ? std::span<const uint8_t>{} : it->second;
}

}  // namespace platform
