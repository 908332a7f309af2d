// The table behind HRGN values. A handle is a key (slot, generation and a
// kind mark), never a pointer, so a deleted or foreign handle fails its
// look-up instead of reaching freed memory.
//
// For the rest of GDI: DeleteObject sends the handles IsRegionHandle
// recognises to DeleteRegionObject, and clipping calls copy a region in or
// out with ReadRegion and WriteRegion.
#pragma once

#include <optional>

#include "gdi/region.h"
#include "win/gdi.h"

namespace platform::gdi {

// A new handle for the region (never null).
HRGN InsertRegion(Region region);

// True when the value carries the region kind mark, live or not; lets
// DeleteObject tell a stale region handle from some other object's.
bool IsRegionHandle(const void* handle);

// Frees the region behind a live region handle; false otherwise.
bool DeleteRegionObject(const void* handle);

// A copy of the region, or nothing for a bad handle.
std::optional<Region> ReadRegion(HRGN handle);

// Replaces the region's area; false for a bad handle.
bool WriteRegion(HRGN handle, const Region& region);

}  // namespace platform::gdi
