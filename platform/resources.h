// Data embedded in the executable, opened by name like a file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// Makes `data` available under `name` for the rest of the run. The bytes are not copied.
void RegisterResource(const std::string& name, std::span<const uint8_t> data);

// The bytes registered under `name`; an empty span when there are none.
std::span<const uint8_t> FindResource(const std::string& name);

}  // namespace platform
