// Where a Windows path leads on this machine: through the drive's folder,
// one name at a time without regard to case, and through the per-user
// overlay for the program's own folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kernel/files/win_paths.h"
#include "kernel/volumes/volume_table.h"

namespace platform::kernel {

struct HostLocation {
  Drive drive;
  bool isRoot = false;
  std::string originalPath;  // in the drive's folder
  std::string overlayPath;   // in the overlay; "" outside the program's folder
  bool inOriginal = false;
  bool inOverlay = false;
  bool parentExists = false;  // the folder that holds the last name exists

  bool Exists() const { return inOriginal || inOverlay; }
  bool Overlaid() const { return !overlayPath.empty(); }
  // The existing object (the overlay's copy first), or where it would be read.
  const std::string& ReadPath() const { return inOverlay ? overlayPath : originalPath; }
  // Where changes go.
  const std::string& WritePath() const { return Overlaid() ? overlayPath : originalPath; }
};

// Sets the last error and gives nullopt for a drive that does not exist
// (ERROR_PATH_NOT_FOUND) or holds no medium (ERROR_NOT_READY).
std::optional<HostLocation> Locate(const WinPath& path);
// ParseWinPath, then Locate.
std::optional<HostLocation> LocatePath(const char* text);

// Refuses changes on a CD-ROM with ERROR_WRITE_PROTECT, and a missing
// folder with ERROR_PATH_NOT_FOUND; makes the overlay's folders down to the
// object's parent. Sets the last error when it returns false.
bool PrepareChange(const HostLocation& location);
// PrepareChange, then copies a file that exists only in the program's folder
// into the overlay, so that a change keeps its contents.
bool PrepareChangeKeepingContents(const HostLocation& location);

// Small helpers over stat.
bool IsHostDirectory(const std::string& path);
std::string JoinHostPath(const std::string& folder, const std::string& name);

}  // namespace platform::kernel
