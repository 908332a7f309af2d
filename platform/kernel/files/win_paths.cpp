/*
 * Turns Windows path text into a drive letter and a list of names, formats it back, maps folders
 * of this machine onto drives, and keeps one current directory per drive plus a current drive. The
 * current directories live in one process-wide record under a ranked mutex. CurrentDirectory and
 * SetCurrentDirectory rebuild that record through Refresh whenever the volume table's generation
 * has changed, which resets every drive to its root. ParseWinPath resolves relative forms against
 * the record: it reads the current drive through CurrentDirectory first, then takes the lock
 * itself for "X:a" forms.
 */
#include "kernel/files/win_paths.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <climits>
#include <cstring>
#include <mutex>

#include "platform/lock_order.h"
#include "kernel/volumes/volume_table.h"
#include "win/kernel.h"

namespace platform::kernel {

namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool IsDriveSpec(const std::string& text) {
  return text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

bool IsValidName(const std::string& name, bool allowWildcards) {
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Control characters below 0x20 and any of < > : " | make a name invalid; "*" and "?" pass
    // only when the caller allows them for this name.
    if (byte < 0x20 || std::strchr("<>:\"|", c) != nullptr) return false;
    if (!allowWildcards && (c == '*' || c == '?')) return false;
  }
  return true;
}

// Empty pieces are dropped, so "\a\\b\" gives {"a", "b"} and an empty text gives none. Looping
// while start <= size takes the last piece, because find gives npos there and min turns it into
// size.
std::vector<std::string> SplitNames(const std::string& text, char separator) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

struct CurrentDirectories {
  RankedMutex mutex{LockRank::kWinPaths};
  // Compared with VolumeTableGeneration to know when the stored directories no longer fit the
  // drives.
  unsigned generation = 0;
  char drive = 'C';
  // Indexed by drive letter minus 'A'; an empty list is that drive's root.
  std::array<std::vector<std::string>, 26> perDrive;
};

CurrentDirectories& Directories() {
  static CurrentDirectories directories;
  return directories;
}

// Called with the mutex held: after the volume table changed, start from the
// process's working directory when a drive holds it, else the first drive's root.
void Refresh(CurrentDirectories& directories) {
  const unsigned generation = VolumeTableGeneration();
  if (directories.generation == generation) return;
  directories.generation = generation;
  directories.perDrive = {};
  char cwd[PATH_MAX];
  const std::optional<WinPath> start =
      getcwd(cwd, sizeof cwd) != nullptr ? WinPathOfHostPath(cwd) : std::nullopt;
  if (start) {
    directories.drive = start->drive;
    directories.perDrive[start->drive - 'A'] = start->names;
    return;
  }
  const std::vector<Drive> drives = AllDrives();
  // No drive holds the working directory here. The current drive is then C when FindDrive finds it
  // or no drive exists at all, and otherwise the first drive AllDrives lists.
  directories.drive = FindDrive('C') || drives.empty() ? 'C' : drives.front().letter;
}

}  // namespace

std::optional<WinPath> ParseWinPath(const char* text, bool allowWildcards) {
  if (text == nullptr || *text == '\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  std::string path(text);
  // The limit applies to the text as given, before "." and ".." are folded.
  if (path.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return std::nullopt;
  }
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  // After the slash swap, a leading pair of separators marks a network path, so "//server/x" fails
  // too.
  if (path.rfind("\\\\", 0) == 0) {
    SetLastError(ERROR_BAD_NETPATH);
    return std::nullopt;
  }
  WinPath result;
  const WinPath current = CurrentDirectory();
  std::string rest = path;
  if (IsDriveSpec(path)) {
    result.drive = Upper(path[0]);
    rest = path.substr(2);
    // "X:" and "X:a" start from drive X's stored directory; "X:\a" starts from its root.
    if (rest.empty() || rest.front() != '\\') {
      CurrentDirectories& directories = Directories();
      std::lock_guard lock(directories.mutex);
      result.names = directories.perDrive[result.drive - 'A'];
    }
  } else {
    result.drive = current.drive;
    // path is non-empty here, so front is valid. "\a" keeps the names empty, starting at the
    // current drive's root, while "a" starts from the current directory.
    if (rest.front() != '\\') result.names = current.names;
  }
  const std::vector<std::string> names = SplitNames(rest, '\\');
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name == ".") continue;
    // ".." at a root stays at the root. With current directory C:\x\y, "..\z" gives C:\x\z.
    if (name == "..") {
      if (!result.names.empty()) result.names.pop_back();
      continue;
    }
    // Only the last name may hold wildcards, as in "C:\dir\*.txt".
    if (!IsValidName(name, allowWildcards && i + 1 == names.size())) {
      SetLastError(ERROR_INVALID_NAME);
      return std::nullopt;
    }
    result.names.push_back(name);
  }
  return result;
}

std::string FormatWinPath(const WinPath& path) {
  std::string text{path.drive, ':'};
  for (const std::string& name : path.names) text += "\\" + name;
  if (path.names.empty()) text += "\\";
  return text;
}

std::optional<WinPath> WinPathOfHostPath(const std::string& hostPath) {
  std::optional<WinPath> best;
  std::size_t bestLength = 0;
  for (const Drive& drive : AllDrives()) {
    const std::string& folder = drive.medium.folder;
    if (folder.empty()) continue;
    // A folder holds the path when it is equal to it or is a prefix followed by '/', so "/data"
    // doesn't hold "/database"; "/" holds every path.
    const bool holds = folder == "/" || hostPath == folder ||
                       (hostPath.rfind(folder, 0) == 0 && hostPath.size() > folder.size() &&
                        hostPath[folder.size()] == '/');
    // The longest holding folder wins, and an equal length keeps the earlier drive. With drives on
    // "/home/u" and "/home/u/games", "/home/u/games/x" maps to the second with names {"x"}.
    if (!holds || (best && folder.size() <= bestLength)) continue;
    best = WinPath{drive.letter, SplitNames(hostPath.substr(std::min(folder.size(), hostPath.size())), '/')};
    bestLength = folder.size();
  }
  return best;
}

WinPath CurrentDirectory() {
  CurrentDirectories& directories = Directories();
  std::lock_guard lock(directories.mutex);
  Refresh(directories);
  // Returns a copy, so the caller keeps it after the lock is released.
  return WinPath{directories.drive, directories.perDrive[directories.drive - 'A']};
}

// Makes path's drive the current one and stores its names as that drive's directory; other drives
// keep theirs.
void SetCurrentDirectory(const WinPath& path) {
  CurrentDirectories& directories = Directories();
  std::lock_guard lock(directories.mutex);
  Refresh(directories);
  directories.drive = path.drive;
  directories.perDrive[path.drive - 'A'] = path.names;
}

}  // namespace platform::kernel
