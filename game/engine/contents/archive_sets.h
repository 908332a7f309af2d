// Where stacks open their archive sets: the contents object of the game
// installs itself here; without one nothing opens (2). A set is opened and
// closed by its name, which the contents file maps to archive files.
#pragma once

#include <cstdint>

namespace game {

class ArchiveSetOpener {
 public:
  virtual ~ArchiveSetOpener() = default;
  // 0 when every archive of the set is open.
  virtual std::int16_t OpenSet(const char* name) = 0;
  virtual std::int16_t CloseSet(const char* name) = 0;
};

inline constexpr std::int16_t kNoContents = 2;

// Returns the opener installed before (null: none).
ArchiveSetOpener* SetArchiveSetOpener(ArchiveSetOpener* opener);
std::int16_t OpenArchiveSet(const char* name);
std::int16_t CloseArchiveSet(const char* name);

}  // namespace game
