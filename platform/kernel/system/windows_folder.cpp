#include "kernel/system/windows_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/lock_order.h"
#include "kernel/files/win_paths.h"
#include "kernel/system/copy_out.h"
#include "kernel/system/program_folder.h"
#include "win/kernel.h"

namespace platform::kernel {

namespace {

struct WindowsFolderState {
  RankedMutex mutex{LockRank::kWindowsFolder};
  std::string chosen;  // "" for the default
  // The folders once made and found private, so the profile calls (which
  // ask for the Windows directory at every call) touch the disk no more.
  std::string windows;
  std::string system;
};

WindowsFolderState& State() {
  static WindowsFolderState state;
  return state;
}

std::string DefaultFolder() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome != nullptr && configHome[0] == '/') return std::string(configHome) + "/velmor/WINDOWS";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr && home[0] != '\0' ? home : "/tmp") + "/.config/velmor/WINDOWS";
}

// Every missing folder down to this one, and this one private to the user:
// other users must not plant settings or component files the program reads.
// The folder itself must be a real folder of the user's (not a link to
// somewhere else); one the user owns with wider rights is narrowed.
bool MakePrivateFolder(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return false;
  return (info.st_mode & 077) == 0 || chmod(folder.c_str(), 0700) == 0;
}

// The folder, made and checked at its first use and remembered.
std::string Remembered(std::string WindowsFolderState::*slot, const std::string& folder) {
  WindowsFolderState& state = State();
  {
    std::lock_guard lock(state.mutex);
    if (!(state.*slot).empty()) return state.*slot;
  }
  if (folder.empty() || !MakePrivateFolder(folder)) return {};
  const std::string canonical = CanonicalFolder(folder);
  std::lock_guard lock(state.mutex);
  state.*slot = canonical;
  return canonical;
}

UINT CopyOutAsDrivePath(const std::string& hostFolder, UINT size, LPSTR buffer) {
  const std::optional<WinPath> path = hostFolder.empty() ? std::nullopt : WinPathOfHostPath(hostFolder);
  if (!path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  return CopyOutText(FormatWinPath(*path), size, buffer);
}

std::string ChosenFolder() {
  WindowsFolderState& state = State();
  std::lock_guard lock(state.mutex);
  return state.chosen.empty() ? DefaultFolder() : state.chosen;
}

}  // namespace

std::string WindowsHostFolder() { return Remembered(&WindowsFolderState::windows, ChosenFolder()); }

std::string SystemHostFolder() {
  const std::string windows = WindowsHostFolder();
  return Remembered(&WindowsFolderState::system, windows.empty() ? std::string() : windows + "/SYSTEM32");
}

void SetWindowsHostFolder(const std::string& folder) {
  WindowsFolderState& state = State();
  std::lock_guard lock(state.mutex);
  state.chosen = folder;
  state.windows.clear();
  state.system.clear();
}

}  // namespace platform::kernel

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  return platform::kernel::CopyOutAsDrivePath(platform::kernel::WindowsHostFolder(), size, buffer);
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
  return platform::kernel::CopyOutAsDrivePath(platform::kernel::SystemHostFolder(), size, buffer);
}
