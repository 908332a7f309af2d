// The per-user overlay over the program's folder, which may be read-only:
// what the program creates or changes there lands in the overlay folder,
// and reads find the overlay's copy first. What the program deletes or
// renames of the folder's own files stays there, hidden by the overlay
// (overlay_removals.h): the folder stays as installed.
#pragma once

#include <string>

namespace platform::kernel {

struct OverlayFolders {
  std::string program;  // the folder overlaid (a real path)
  std::string overlay;  // where its changes go: $XDG_DATA_HOME/velmor
};

OverlayFolders CurrentOverlay();
// "" for both restores the defaults.
void SetOverlay(const std::string& programFolder, const std::string& overlayFolder);

}  // namespace platform::kernel
