// The program's own files that the program removed (deleted, or renamed
// away) from its overlaid folder. The folder itself is never changed: the
// overlay keeps a list of what it no longer shows, in a file of its own
// whose name no Windows path can spell.
#pragma once

#include <string>

#include "kernel/files/file_overlay.h"

namespace platform::kernel {

// The list's name in the overlay folder.
inline constexpr char kRemovalListName[] = ":removed";

// Whether the object at the host path in the program's folder, or a folder
// it lies in, was removed.
bool IsRemovedOriginal(const OverlayFolders& overlay, const std::string& originalPath);
// Adds it to the list; false with errno set when the list cannot be written.
bool NoteRemovedOriginal(const OverlayFolders& overlay, const std::string& originalPath);

}  // namespace platform::kernel
