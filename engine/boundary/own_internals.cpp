// Inside the boundaries: the graphics manager's own state and the file
// manager's public header.
#include "file/file.h"
#include "gfx/gfx_state.h"
