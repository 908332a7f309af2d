// The region calls' last error, shared by the files that make up the calls.
#pragma once

#include "gfx/region/region.h"

namespace vorlak::gfx {

// The engine runs its region calls on the main thread and its cooperative
// threads only, like the memory manager beneath them.
inline RgnErr& RegionLastError() {
  static RgnErr lastError = 0;
  return lastError;
}

inline RgnErr SetRegionError(RgnErr code) {
  RegionLastError() = code;
  return code;
}

}  // namespace vorlak::gfx
