#include "kernel/files/folder_listing.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <memory>

namespace platform::kernel {

namespace {

bool NameLess(const FolderEntry& a, const FolderEntry& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; }

// Adds the entries of folder whose names are not listed yet.
void AddEntries(const std::string& folder, std::vector<FolderEntry>& entries) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return;
  const std::size_t known = entries.size();
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const bool listed = std::any_of(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(known),
                                    [&](const FolderEntry& e) { return strcasecmp(e.name.c_str(), name.c_str()) == 0; });
    if (!listed) entries.push_back(FolderEntry{name, JoinHostPath(folder, name)});
  }
}

}  // namespace

std::vector<FolderEntry> ListFolder(const HostLocation& folder) {
  std::vector<FolderEntry> entries;
  if (folder.inOverlay) AddEntries(folder.overlayPath, entries);
  if (folder.inOriginal) AddEntries(folder.originalPath, entries);
  std::sort(entries.begin(), entries.end(), NameLess);
  return entries;
}

}  // namespace platform::kernel
