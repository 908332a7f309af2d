// The calls through which the rest of the game reaches the contents object
// (contents.h). Without one, each gives its stated fallback.
#pragma once

#include <cstdint>

#include "file/file.h"

namespace game {

// What OpenArchiveSet and CloseArchiveSet answer without a contents object.
inline constexpr std::int16_t kNoContents = 2;

std::int16_t OpenArchiveSet(const char* name);
std::int16_t CloseArchiveSet(const char* name);
// Empty without a contents object.
FileSpec FindContentsFile(const char* name);
// 1 without a contents object.
std::int16_t CheckContentsMedia();
// 0 without a contents object.
std::int16_t IsDiscMounted(std::int16_t disc);
void RescanDiscs();
void ResetContentsDrives();

}  // namespace game
