/*
 * Copies one resource's loaded data into a byte vector, and writes a new resource in a single
 * write. LoadResourceBytes finds the resource by type and id and holds a counted use of it
 * (ResourceUse) while it locks the handle and copies; that use is dropped on every return.
 * AddResourceBytes adds the resource, writes it, and removes it again when the write fails.
 */
#include "carddata/resource_bytes.h"

#include <cstring>

#include "mem/locked_handle.h"
#include "mem/mem.h"

namespace game {
ResourceLookup LoadResourceBytes(ResType type, std::uint16_t id, std::vector<std::uint8_t>* bytes,
                                 std::uint16_t* error) {
  // The vector is emptied first, so a missing or failed lookup never leaves an earlier resource's
  // bytes in it.
  bytes->clear();
  const ResRef ref = resFindById(type, id, 0);
  if (ref == 0) {
    if (error != nullptr) *error = resGetError();
    return ResourceLookup::kMissing;
  }
  ResourceUse use(ref);
  const std::int32_t size = use.handle() != 0 ? memGetHandleSize(use.handle()) : -1;
  if (use.handle() == 0 || size < 0) {
    if (error != nullptr) *error = use.handle() == 0 ? resGetError() : memGetError();
    return ResourceLookup::kFailed;
  }
  // A resource of size 0 counts as found with an empty vector, and its handle is never locked.
  if (size > 0) {
    const vorlak::mem::LockedHandle data(use.handle());
    if (data.data() == nullptr) {
      if (error != nullptr) *error = memGetError();
      return ResourceLookup::kFailed;
    }
    bytes->resize(static_cast<std::size_t>(size));
    std::memcpy(bytes->data(), data.data(), bytes->size());
  }
  if (error != nullptr) *error = 0;
  return ResourceLookup::kFound;
}

std::uint16_t AddResourceBytes(ResType type, std::uint16_t id, std::span<const std::uint8_t> bytes) {
  const ResRef ref = resAdd(type, id, nullptr);
  if (ref == 0) return resGetError();
  // With no bytes the added resource is left as it is and 0 is returned, with no write.
  if (bytes.empty()) return 0;
  const ResErr error = resWrite(ref, bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
  if (error != 0) resRemove(ref);
  return error;
}

}  // namespace game
