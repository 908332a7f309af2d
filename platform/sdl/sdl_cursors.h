// The desktop pointer through SDL cursors. On the desktop thread only.
#pragma once

#include <cstdint>

#include "desktop/cursor.h"

namespace platform::sdl {

// Shows the shape (null: SDL's default pointer), or hides the pointer. SDL
// cursors are made at the first showing of a key and kept until forgotten.
void ShowPointer(std::uint64_t key, const desktop::CursorShape* shape, bool visible);
void ForgetPointer(std::uint64_t key);

}  // namespace platform::sdl
