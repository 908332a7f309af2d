#include "gdi/text/freetype_library.h"

namespace platform::gdi::text {
namespace {

// The lock and the library live as long as the process: fonts held by the
// GDI's object table close their faces during static destruction, which may
// come after a static lock or library would already be gone.
RankedRecursiveMutex& FreeTypeMutex() {
  static auto* mutex = new RankedRecursiveMutex(LockRank::kFreeType);
  return *mutex;
}

struct Library {
  FT_Library handle = nullptr;
  Library() {
    if (FT_Init_FreeType(&handle) != 0) handle = nullptr;
  }
};

}  // namespace

std::unique_lock<RankedRecursiveMutex> LockFreeType() { return std::unique_lock(FreeTypeMutex()); }

FT_Library FreeTypeLibrary() {
  static Library* library = new Library;
  return library->handle;
}

void FaceCloser::operator()(FT_Face face) const {
  auto lock = LockFreeType();
  FT_Done_Face(face);
}

FaceHandle OpenFace(const std::string& path, long index) {
  FT_Library library = FreeTypeLibrary();
  FT_Face face = nullptr;
  if (library == nullptr || FT_New_Face(library, path.c_str(), index, &face) != 0) return nullptr;
  return FaceHandle(face);
}

}  // namespace platform::gdi::text
