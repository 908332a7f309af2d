#include "kernel/files/overlay_removals.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>

#include "platform/lock_order.h"
#include "kernel/files/host_paths.h"

namespace platform::kernel {
namespace {

// A list as last read, known by its file's size and change time: another
// program of the same overlay may change it.
struct KnownList {
  std::string path;
  off_t size = -1;
  struct timespec changed {};
  std::set<std::string> lines;
};

struct RemovalsState {
  RankedMutex mutex{LockRank::kOverlayRemovals};
  KnownList removed;
  KnownList renamed;
};

RemovalsState& State() {
  static RemovalsState state;
  return state;
}

// The path below the folder, in lower case ("" when it does not lie below it).
std::string KeyOf(const std::string& folder, const std::string& path) {
  const std::size_t start = folder == "/" ? 1 : folder.size() + 1;
  if (path.size() <= start || path.compare(0, folder.size(), folder) != 0 ||
      (folder != "/" && path[folder.size()] != '/'))
    return {};
  std::string key = path.substr(start);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}
std::string KeyOf(const OverlayFolders& overlay, const std::string& originalPath) {
  return KeyOf(overlay.program, originalPath);
}

// With the mutex held: the list's lines, read again when its file changed.
const std::set<std::string>& Lines(KnownList& list, const std::string& path) {
  struct stat info {};
  const bool exists = stat(path.c_str(), &info) == 0;
  const off_t size = exists ? info.st_size : -1;
  if (list.path == path && list.size == size && list.changed.tv_sec == info.st_mtim.tv_sec &&
      list.changed.tv_nsec == info.st_mtim.tv_nsec)
    return list.lines;
  list = KnownList{path, size, exists ? info.st_mtim : timespec{}, {}};
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty()) list.lines.insert(line);
  }
  return list.lines;
}
const std::set<std::string>& Removed(const OverlayFolders& overlay) {
  return Lines(State().removed, JoinHostPath(overlay.overlay, kRemovalListName));
}
const std::set<std::string>& Renamed(const OverlayFolders& overlay) {
  return Lines(State().renamed, JoinHostPath(overlay.overlay, kRenameListName));
}

// With the mutex held: adds a line to the list's file; false with errno set.
bool AppendLine(const std::string& path, const std::string& line) {
  std::ofstream file(path, std::ios::app);
  file << line << '\n';
  file.close();
  if (!file) {
    errno = EIO;
    return false;
  }
  return true;
}

// With the mutex held: the list's file without one line, written whole
// beside it and renamed over it, so that a reader never sees half of it.
bool WriteWithout(const std::set<std::string>& lines, const std::string& dropped, const std::string& path) {
  const std::string fresh = path + ".new";
  {
    std::ofstream file(fresh, std::ios::trunc);
    for (const std::string& line : lines) {
      if (line != dropped) file << line << '\n';
    }
    file.close();
    if (!file) {
      unlink(fresh.c_str());
      errno = EIO;
      return false;
    }
  }
  return rename(fresh.c_str(), path.c_str()) == 0;
}

// The rename list's line for a copy as it is now: the copy, the original,
// the copy's size and change time.
std::optional<std::string> RenameLine(const OverlayFolders& overlay, const std::string& originalPath,
                                      const std::string& copyPath) {
  const std::string original = KeyOf(overlay, originalPath);
  const std::string copy = KeyOf(overlay.overlay, copyPath);
  struct stat info {};
  if (original.empty() || copy.empty() || stat(copyPath.c_str(), &info) != 0) return std::nullopt;
  return copy + '\t' + original + '\t' + std::to_string(info.st_size) + '\t' + std::to_string(info.st_mtim.tv_sec) +
         '.' + std::to_string(info.st_mtim.tv_nsec);
}

}  // namespace

bool IsRemovedOriginal(const OverlayFolders& overlay, const std::string& originalPath) {
  const std::string key = KeyOf(overlay, originalPath);
  if (key.empty()) return false;
  std::lock_guard lock(State().mutex);
  const std::set<std::string>& removed = Removed(overlay);
  if (removed.empty()) return false;
  // The object itself, or any folder above it.
  for (std::size_t end = key.find('/'); end != std::string::npos; end = key.find('/', end + 1)) {
    if (removed.count(key.substr(0, end)) != 0) return true;
  }
  return removed.count(key) != 0;
}

bool NoteRemovedOriginal(const OverlayFolders& overlay, const std::string& originalPath) {
  const std::string key = KeyOf(overlay, originalPath);
  if (key.empty()) {
    errno = EINVAL;
    return false;
  }
  std::lock_guard lock(State().mutex);
  if (Removed(overlay).count(key) != 0) return true;
  return AppendLine(JoinHostPath(overlay.overlay, kRemovalListName), key);
}

bool NoteRenameCopy(const OverlayFolders& overlay, const std::string& originalPath, const std::string& copyPath) {
  const std::optional<std::string> line = RenameLine(overlay, originalPath, copyPath);
  if (!line) {
    errno = EINVAL;
    return false;
  }
  std::lock_guard lock(State().mutex);
  return AppendLine(JoinHostPath(overlay.overlay, kRenameListName), *line);
}

TakeBack TakeBackRenameCopy(const OverlayFolders& overlay, const std::string& copyPath,
                            const std::string& originalPath) {
  const std::optional<std::string> line = RenameLine(overlay, originalPath, copyPath);
  struct stat original {};
  if (!line || stat(originalPath.c_str(), &original) != 0 || !S_ISREG(original.st_mode)) return TakeBack::kNotACopy;
  std::lock_guard lock(State().mutex);
  const std::set<std::string> renamed = Renamed(overlay);
  if (renamed.count(*line) == 0) return TakeBack::kNotACopy;
  // The original shows again first, then the copy goes: a failure between
  // the two leaves both, never neither.
  const std::set<std::string> removed = Removed(overlay);
  if (!WriteWithout(removed, KeyOf(overlay, originalPath), JoinHostPath(overlay.overlay, kRemovalListName)) ||
      unlink(copyPath.c_str()) != 0 ||
      !WriteWithout(renamed, *line, JoinHostPath(overlay.overlay, kRenameListName)))
    return TakeBack::kFailed;
  return TakeBack::kTakenBack;
}

}  // namespace platform::kernel
