// A copy of one resource's data, found by type and id along the open
// archives, for readers that check records before they keep anything.
#pragma once

#include <cstdint>
#include <vector>

#include "res/res.h"

namespace game {

enum class ResourceLookup { kFound, kMissing, kFailed };

// kMissing when no open archive holds the resource; kFailed (with the
// resource or memory manager's error in *error) when it could not be read.
ResourceLookup LoadResourceBytes(ResType type, std::uint16_t id, std::vector<std::uint8_t>* bytes,
                                 std::uint16_t* error = nullptr);

}  // namespace game
