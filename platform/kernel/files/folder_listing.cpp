#include "kernel/files/folder_listing.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <memory>

#include "kernel/files/overlay_removals.h"

namespace platform::kernel {

namespace {

bool NameLess(const FolderEntry& a, const FolderEntry& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; }

// Adds the entries of folder whose names are not listed yet, leaving out
// those the test refuses.
template <typename Refused>
void AddEntries(const std::string& folder, std::vector<FolderEntry>& entries, Refused refused) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return;
  const std::size_t known = entries.size();
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || refused(name)) continue;
    const bool listed = std::any_of(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(known),
                                    [&](const FolderEntry& e) { return strcasecmp(e.name.c_str(), name.c_str()) == 0; });
    if (!listed) entries.push_back(FolderEntry{name, JoinHostPath(folder, name)});
  }
}

}  // namespace

std::vector<FolderEntry> ListFolder(const HostLocation& folder) {
  std::vector<FolderEntry> entries;
  // The overlay's own lists, whose names start with a colon (which no
  // Windows name holds), are none of the program's.
  if (folder.inOverlay) AddEntries(folder.overlayPath, entries, [](const std::string& name) { return name[0] == ':'; });
  if (folder.inOriginal) {
    const OverlayFolders overlay = CurrentOverlay();
    AddEntries(folder.originalPath, entries, [&](const std::string& name) {
      return folder.Overlaid() && IsRemovedOriginal(overlay, JoinHostPath(folder.originalPath, name));
    });
  }
  std::sort(entries.begin(), entries.end(), NameLess);
  return entries;
}

}  // namespace platform::kernel
