// The desktop pointer through SDL cursors. On the desktop thread only.
#pragma once

#include <cstdint>

#include "desktop/cursor.h"

namespace platform::sdl {

// Shows the shape (null: SDL's default pointer), or hides the pointer. SDL
// cursors are made at the first showing of a key and kept until forgotten.
void ShowPointer(std::uint64_t key, const desktop::CursorShape* shape, bool visible);
void ForgetPointer(std::uint64_t key);
// The emulated screen of screenWidth x screenHeight pixels shows at
// shownWidth x shownHeight real pixels: drawn cursors are made at that
// scale, as they looked against the picture, and the one showing is made
// again when the scale changes.
void ScalePointers(int shownWidth, int screenWidth, int shownHeight, int screenHeight);
// The drawn pointer showing, as made at the scale (null for none or a
// system cursor).
const desktop::CursorShape* ShownDrawnPointer();

}  // namespace platform::sdl
