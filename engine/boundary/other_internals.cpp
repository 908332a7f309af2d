// The graphics manager reaching into the file manager's state.
#include "gfx/gfx_state.h"
#include "file/file_state.h"
