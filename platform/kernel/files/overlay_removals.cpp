#include "kernel/files/overlay_removals.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <set>

#include "platform/lock_order.h"
#include "kernel/files/host_paths.h"

namespace platform::kernel {
namespace {

// The list as last read, known by its file's size and change time: another
// program of the same overlay may add to it.
struct KnownList {
  std::string path;
  off_t size = -1;
  struct timespec changed {};
  std::set<std::string> removed;
};

struct RemovalsState {
  RankedMutex mutex{LockRank::kOverlayRemovals};
  KnownList list;
};

RemovalsState& State() {
  static RemovalsState state;
  return state;
}

std::string ListPath(const OverlayFolders& overlay) { return JoinHostPath(overlay.overlay, kRemovalListName); }

// The path below the program's folder, in lower case ("" when it does not lie below it).
std::string KeyOf(const OverlayFolders& overlay, const std::string& originalPath) {
  const std::string& folder = overlay.program;
  const std::size_t start = folder == "/" ? 1 : folder.size() + 1;
  if (originalPath.size() <= start || originalPath.compare(0, folder.size(), folder) != 0 ||
      (folder != "/" && originalPath[folder.size()] != '/'))
    return {};
  std::string key = originalPath.substr(start);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// With the mutex held: the list, read again when its file changed.
const std::set<std::string>& Removed(const OverlayFolders& overlay) {
  KnownList& list = State().list;
  const std::string path = ListPath(overlay);
  struct stat info {};
  const bool exists = stat(path.c_str(), &info) == 0;
  const off_t size = exists ? info.st_size : -1;
  if (list.path == path && list.size == size && list.changed.tv_sec == info.st_mtim.tv_sec &&
      list.changed.tv_nsec == info.st_mtim.tv_nsec)
    return list.removed;
  list = KnownList{path, size, exists ? info.st_mtim : timespec{}, {}};
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty()) list.removed.insert(line);
  }
  return list.removed;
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
  std::ofstream file(ListPath(overlay), std::ios::app);
  file << key << '\n';
  file.close();
  if (!file) {
    errno = EIO;
    return false;
  }
  return true;
}

}  // namespace platform::kernel
