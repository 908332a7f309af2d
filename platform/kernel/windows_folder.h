// The per-user folder that stands for the Windows directory: the movie
// library keeps its settings there, and the program folder may be read-only.
#pragma once

#include <string>

namespace platform::kernel {

// Made (private to the user) on first use; "" when it cannot be made.
std::string WindowsHostFolder();
// Tests put it elsewhere; "" goes back to $XDG_CONFIG_HOME/velmor/WINDOWS.
void SetWindowsHostFolder(const std::string& folder);

}  // namespace platform::kernel
