// The entries of a folder as the program sees it: the overlay's entries
// merged over the original's, one per name without regard to case.
#pragma once

#include <string>
#include <vector>

#include "kernel/files/host_paths.h"

namespace platform::kernel {

struct FolderEntry {
  std::string name;
  std::string hostPath;
};

// Sorted by name without regard to case; "." and ".." left out.
std::vector<FolderEntry> ListFolder(const HostLocation& folder);

}  // namespace platform::kernel
