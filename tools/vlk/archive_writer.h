// Writes a whole resource archive through the engine's resource manager:
// the writer behind "vlk add", for tools that make many resources at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "res/res.h"

namespace vlk {

struct ResourceData {
  ResType type = 0;
  std::uint16_t id = 0;
  std::string name;  // "" for none; at most 31 characters
  std::vector<std::uint8_t> data;
  std::uint8_t flags = 0;
};

// Replaces the file at the Linux path with a new archive holding the
// resources. Throws BadInput for a bad path or resource, EngineFailure when
// the engine refuses.
void WriteArchive(const std::string& path, const std::vector<ResourceData>& resources);

}  // namespace vlk
