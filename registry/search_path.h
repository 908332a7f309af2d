// The directories of a PATH value, as discovery walks them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cinreg {

// Entries are separated by ':' on this platform; runs of separators give no
// empty entries; an entry too long for a path (MAX_PATH or more) is left
// out and the walk goes on.
std::vector<std::string> SearchPathEntries(std::string_view path);

}  // namespace cinreg
