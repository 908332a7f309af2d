// File name patterns as FindFirstFileA reads them, without regard to case:
// "*" matches any run of characters; "?" one character, or none before a dot
// or at the end of the name; a dot before "*" or "?" also matches the end of
// a name without one, so "*.*" matches every name and "readme.*" "readme".
#pragma once

#include <string_view>

namespace platform::kernel {

bool MatchesWildcard(std::string_view pattern, std::string_view name);
bool HasWildcard(std::string_view pattern);

}  // namespace platform::kernel
