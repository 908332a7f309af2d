// The per-user folder that stands for the Windows directory: the movie
// library keeps its settings there, and the program folder may be read-only.
#pragma once

#include <string>

namespace platform::kernel {

// Made on first use, private to the user, and remembered; "" when it cannot
// be made or is not the user's own folder.
std::string WindowsHostFolder();
// SYSTEM32 inside it, made and checked the same way.
std::string SystemHostFolder();
// Tests put it elsewhere; "" goes back to $XDG_CONFIG_HOME/velmor/WINDOWS.
void SetWindowsHostFolder(const std::string& folder);

}  // namespace platform::kernel
