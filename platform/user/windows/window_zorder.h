// Bringing a child window above its siblings: the layer's own dialogs and
// drop-down menus lie over whatever else the window holds, and a child
// moved into another parent lies over its new siblings.
#pragma once

#include "win/user.h"

namespace platform::user {

// The child becomes the topmost of its siblings (the first in their order).
void RaiseChild(HWND child);
// The same with State().mutex held.
void RaiseChildLocked(HWND child);

}  // namespace platform::user
