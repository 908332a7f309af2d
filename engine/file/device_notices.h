// The procedure the file manager puts on the OS manager's hidden window
// while it runs: volume notices first, then the replaced procedure.
#pragma once

#include "win/user.h"

namespace vorlak::file {

LRESULT DeviceChangeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace vorlak::file
