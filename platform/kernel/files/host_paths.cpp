/*
 * Maps a parsed Windows path onto host paths. The drive's folder is walked one name at a time,
 * matching each name without regard to case. For a path inside the program's folder, the same
 * names are walked again under the overlay folder. Locate records both paths and whether each
 * exists, then hides originals that the removal list marks as removed. PrepareChange and
 * PrepareChangeKeepingContents run before a write: they refuse CD-ROM drives and missing parent
 * folders, create the overlay's parent folders, and the second copies an original file into the
 * overlay.
 */
#include "kernel/files/host_paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "kernel/files/errno_to_win32.h"
#include "kernel/files/file_copy.h"
#include "kernel/files/file_overlay.h"
#include "kernel/files/overlay_removals.h"

namespace platform::kernel {

namespace {

bool HostExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// The entry of folder called name: the exact name first, else the first
// that differs only in case; "" when there is none.
std::string FindEntryNoCase(const std::string& folder, const std::string& name) {
  // Trying the exact spelling first avoids scanning the folder in the common case.
  if (HostExists(JoinHostPath(folder, name))) return name;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return {};
  while (const dirent* entry = readdir(dir.get())) {
    // When several entries differ only in case, the first one readdir returns wins.
    if (strcasecmp(entry->d_name, name.c_str()) == 0) return entry->d_name;
  }
  return {};
}

struct Match {
  std::string path;
  bool exists = false;
  bool parentExists = false;
};

Match MatchUnder(const std::string& root, const std::vector<std::string>& names) {
  // With no names the root itself is the match. Its parentExists is true because a root has no
  // parent.
  Match match{root, IsHostDirectory(root), true};
  bool folderExists = match.exists;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    if (last) match.parentExists = folderExists;
    // Once a folder is missing, the remaining names keep the caller's spelling, so the path still
    // says where the object would be made.
    const std::string found = folderExists ? FindEntryNoCase(match.path, names[i]) : std::string();
    match.path = JoinHostPath(match.path, found.empty() ? names[i] : found);
    if (found.empty()) folderExists = false;
    else if (!last) folderExists = IsHostDirectory(match.path);
    if (last) match.exists = !found.empty();
  }
  return match;
}

bool IsWithin(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  // The separator check keeps "/a/bc" from counting as within "/a/b".
  return path == folder || (path.rfind(folder, 0) == 0 && path.size() > folder.size() && path[folder.size()] == '/');
}

std::vector<std::string> NamesAfter(const std::string& path, const std::string& folder) {
  std::vector<std::string> names;
  // For "/p/app/x//y" after "/p/app", start is 7 and the names are "x" and "y". The empty part
  // between the doubled slashes is skipped.
  std::size_t start = folder == "/" ? 1 : folder.size() + 1;
  while (start < path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

bool MakeFolders(const std::string& path) {
  std::size_t slash = 0;
  // The search starts past the leading slash, so mkdir is never asked for "". An EEXIST from a
  // folder already there is not a failure.
  while ((slash = path.find('/', slash + 1)) != std::string::npos) {
    if (mkdir(path.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "/a" gives "/", not "".
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

bool IsHostDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string JoinHostPath(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::optional<HostLocation> Locate(const WinPath& path) {
  std::optional<Drive> drive = FindDrive(path.drive);
  if (!drive) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  // A drive whose medium has no folder, or whose folder is gone, counts as not ready rather than
  // as a missing path.
  if (drive->medium.folder.empty() || !IsHostDirectory(drive->medium.folder)) {
    SetLastError(ERROR_NOT_READY);
    return std::nullopt;
  }
  HostLocation location;
  location.drive = *drive;
  location.isRoot = path.names.empty();
  const Match original = MatchUnder(drive->medium.folder, path.names);
  location.originalPath = original.path;
  location.inOriginal = original.exists;
  location.parentExists = original.parentExists;
  // A disc is never overlaid: it cannot be written, and its folder may well
  // sit inside the program's.
  const OverlayFolders overlay = CurrentOverlay();
  if (drive->kind != DriveKind::CdRom && IsWithin(original.path, overlay.program)) {
    // The overlay is matched with its own case-insensitive walk, so the copy's spelling can differ
    // from the original's.
    const Match copy = MatchUnder(overlay.overlay, NamesAfter(original.path, overlay.program));
    location.overlayPath = copy.path;
    location.inOverlay = copy.exists;
    // What the program removed of its folder's own files is not there for it.
    if (location.inOriginal && IsRemovedOriginal(overlay, original.path)) location.inOriginal = false;
    if (original.parentExists && !location.isRoot && IsRemovedOriginal(overlay, ParentOf(original.path)))
      location.parentExists = false;
    location.parentExists = location.parentExists || copy.parentExists;
  }
  return location;
}

std::optional<HostLocation> LocatePath(const char* text) {
  const std::optional<WinPath> path = ParseWinPath(text);
  return path ? Locate(*path) : std::nullopt;
}

bool PrepareChange(const HostLocation& location) {
  // The CD-ROM check comes first, so a missing folder on a disc still reports ERROR_WRITE_PROTECT.
  if (location.drive.kind == DriveKind::CdRom) return FailWith(ERROR_WRITE_PROTECT);
  if (!location.parentExists && !location.isRoot) return FailWith(ERROR_PATH_NOT_FOUND);
  if (location.Overlaid() && !location.isRoot && !MakeFolders(ParentOf(location.overlayPath))) {
    return FailWithErrno();
  }
  return TRUE;
}

bool PrepareChangeKeepingContents(const HostLocation& location) {
  if (!PrepareChange(location)) return false;
  // Only files are copied. A folder that exists only in the original is left to the overlay's
  // folders that PrepareChange made.
  if (location.Overlaid() && location.inOriginal && !location.inOverlay && !IsHostDirectory(location.originalPath)) {
    if (!CopyHostFile(location.originalPath, location.overlayPath)) return FailWithErrno();
  }
  return true;
}

}  // namespace platform::kernel
