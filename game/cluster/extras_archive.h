// The game's extras archive, "extras.vlk" in the program folder: the
// inventory strip's pictures, the credits' pictures and the temple's
// marbles. Opened read-only for as long as the object lives and closed
// (forced) when it goes; get() is 0 when it did not open, and nothing is
// then closed.
#pragma once

#include "file/file.h"
#include "res/read_only_archive.h"

namespace game {

inline constexpr char kExtrasArchive[] = "extras.vlk";

// The archive's place; an empty spec (which opens nothing) when the
// program's folder is not known.
inline FileSpec ExtrasArchiveSpec() {
  FileSpec program;
  return fileGetAppDirectory(&program) == 0 ? FileSpec(program, kExtrasArchive) : FileSpec();
}

class ExtrasArchive : public ReadOnlyArchive {
 public:
  ExtrasArchive() : ReadOnlyArchive(ExtrasArchiveSpec()) {}
};

}  // namespace game
