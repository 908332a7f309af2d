// A counted use of a loaded resource; one resource's data as bytes: a copy found by type and id along the open
// archives, for readers that check records before they keep anything; and a
// new resource written whole into the current archive.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "res/res.h"

namespace game {

// One counted use of a resource's loaded data, dropped on every path. A
// zero reference (a resource not found) loads nothing.
class ResourceUse {
 public:
  explicit ResourceUse(ResRef ref) : ref_(ref), handle_(ref != 0 ? resLoad(ref, 1) : 0) {}
  ~ResourceUse() {
    if (handle_ != 0) resRelease(ref_, 1);
  }
  ResourceUse(const ResourceUse&) = delete;
  ResourceUse& operator=(const ResourceUse&) = delete;
  MemHandle handle() const { return handle_; }

 private:
  ResRef ref_;
  MemHandle handle_;
};

enum class ResourceLookup { kFound, kMissing, kFailed };

// kMissing when no open archive holds the resource; kFailed (with the
// resource or memory manager's error in *error) when it could not be read.
ResourceLookup LoadResourceBytes(ResType type, std::uint16_t id, std::vector<std::uint8_t>* bytes,
                                 std::uint16_t* error = nullptr);

// Adds the resource to the current archive with the bytes in one write.
// Returns 0, or the resource manager's error; a resource whose write failed
// is taken out again, so no part of it stays behind.
std::uint16_t AddResourceBytes(ResType type, std::uint16_t id, std::span<const std::uint8_t> bytes);

}  // namespace game
