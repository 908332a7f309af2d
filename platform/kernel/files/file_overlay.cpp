/*
 * Keeps one process-wide pair of program and overlay folders behind a ranked mutex. The pair is
 * filled with defaults on the first read after startup or after a reset. SetOverlay replaces the
 * pair, or resets it when both arguments are empty.
 */
#include "kernel/files/file_overlay.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/lock_order.h"
#include "kernel/system/program_folder.h"

namespace platform::kernel {

namespace {

std::string DefaultOverlayFolder() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME counts: "/data" gives "/data/velmor". A relative value falls
  // back to HOME's .local/share, and to /tmp when HOME is unset or empty.
  if (dataHome != nullptr && dataHome[0] == '/') return std::string(dataHome) + "/velmor";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr && home[0] != '\0' ? home : "/tmp") + "/.local/share/velmor";
}

struct OverlayState {
  RankedMutex mutex{LockRank::kFileOverlay};
  std::optional<OverlayFolders> folders;
};

OverlayState& State() {
  static OverlayState state;
  return state;
}

}  // namespace

OverlayFolders CurrentOverlay() {
  OverlayState& state = State();
  std::lock_guard lock(state.mutex);
  // Defaults are computed only here, so an environment change shows up only after SetOverlay("",
  // "") clears the cached pair.
  if (!state.folders) state.folders = OverlayFolders{ProgramFolder(), DefaultOverlayFolder()};
  return *state.folders;
}

void SetOverlay(const std::string& programFolder, const std::string& overlayFolder) {
  OverlayState& state = State();
  std::lock_guard lock(state.mutex);
  if (programFolder.empty() && overlayFolder.empty()) {
    state.folders.reset();
    return;
  }
  // Only both strings empty resets the pair; any other pair, even with one empty string, is passed
  // through CanonicalFolder and stored.
  state.folders = OverlayFolders{CanonicalFolder(programFolder), CanonicalFolder(overlayFolder)};
}

}  // namespace platform::kernel
