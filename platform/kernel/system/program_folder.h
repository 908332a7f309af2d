// The folder of the running program, as a real path without a trailing '/'.
#pragma once

#include <string>

namespace platform::kernel {

std::string ProgramFolder();
// The real path of folder when it exists, else folder itself (no trailing '/').
std::string CanonicalFolder(const std::string& folder);

}  // namespace platform::kernel
