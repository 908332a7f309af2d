// The one FreeType library of the process and the faces opened from it.
// FreeType objects are not safe to use from two threads at once, so every
// FreeType call is made with LockFreeType held (after the GDI lock, never
// before it).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <mutex>
#include <string>

#include "platform/lock_order.h"

namespace platform::gdi::text {

std::unique_lock<RankedRecursiveMutex> LockFreeType();
// Null when FreeType could not start. (FreeType lock held.)
FT_Library FreeTypeLibrary();

struct FaceCloser {
  void operator()(FT_Face face) const;  // takes the FreeType lock itself
};
using FaceHandle = std::unique_ptr<FT_FaceRec_, FaceCloser>;

// Face `index` of a font file; null when FreeType cannot read it.
// (FreeType lock held.)
FaceHandle OpenFace(const std::string& path, long index);

}  // namespace platform::gdi::text
