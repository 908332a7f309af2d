/*
 * Picks the host folder that stands for the Windows directory (the one set through
 * SetWindowsHostFolder, else a default under $XDG_CONFIG_HOME or $HOME), makes it with owner-only
 * permissions, and reports it to Windows callers as a drive path. WindowsHostFolder reads the
 * choice under a ranked mutex, then makes and canonicalizes the folder outside the lock.
 * GetWindowsDirectoryA and GetSystemDirectoryA turn that host folder into a drive path with
 * WinPathOfHostPath; SYSTEM32 is made beneath it on demand. When a folder cannot be made or has no
 * drive path, both set ERROR_PATH_NOT_FOUND and return 0.
 */
#include "kernel/windows_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "common/lock_order.h"
#include "kernel/program_folder.h"
#include "kernel/win_paths.h"
#include "win/kernel.h"

namespace platform::kernel {

namespace {

struct WindowsFolderState {
  RankedMutex mutex{LockRank::kWindowsFolder};
  // Set only through SetWindowsHostFolder and read under the mutex.
  std::string chosen;  // "" for the default
};

WindowsFolderState& State() {
  // Made on first use; the local static's initialization is thread-safe.
  static WindowsFolderState state;
  return state;
}

std::string DefaultFolder() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  // Used only when it is an absolute path: "/home/u/.cfg" gives "/home/u/.cfg/velmor/WINDOWS",
  // while a relative or empty value falls through to HOME.
  if (configHome != nullptr && configHome[0] == '/') return std::string(configHome) + "/velmor/WINDOWS";
  const char* home = std::getenv("HOME");
  // If HOME is unset or empty, the folder is "/tmp/.config/velmor/WINDOWS".
  return std::string(home != nullptr && home[0] != '\0' ? home : "/tmp") + "/.config/velmor/WINDOWS";
}

// Every missing folder down to this one, private to the user: other users
// must not plant settings or component files the program reads.
bool MakeFolders(const std::string& folder) {
  // The search starts at 1 to skip a leading slash. "/a/b" tries "/a" and then "/a/b", where npos
  // makes substr take the whole string. Folders that already exist keep their own permissions.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  // EEXIST is also returned for an existing file, so the final stat checks that the path really is
  // a directory.
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The length copied, or the size needed (with its zero) when the buffer is
// too small, as the original reports both.
UINT CopyOut(const std::string& text, UINT size, LPSTR buffer) {
  // A null or short buffer gets the needed size: "C:\W" with size 4 returns 5 and writes nothing.
  if (buffer == nullptr || text.size() + 1 > size) return static_cast<UINT>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<UINT>(text.size());
}

UINT CopyOutAsDrivePath(const std::string& hostFolder, UINT size, LPSTR buffer) {
  // An empty folder means WindowsHostFolder could not make it, so no conversion is tried.
  const std::optional<WinPath> path = hostFolder.empty() ? std::nullopt : WinPathOfHostPath(hostFolder);
  if (!path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  return CopyOut(FormatWinPath(*path), size, buffer);
}

}  // namespace

std::string WindowsHostFolder() {
  std::string folder;
  {
    WindowsFolderState& state = State();
    std::lock_guard lock(state.mutex);
    // The choice is copied under the lock; the slower folder making below runs after the lock is
    // released.
    folder = state.chosen.empty() ? DefaultFolder() : state.chosen;
  }
  return MakeFolders(folder) ? CanonicalFolder(folder) : std::string();
}

void SetWindowsHostFolder(const std::string& folder) {
  WindowsFolderState& state = State();
  std::lock_guard lock(state.mutex);
  // Not checked here; the next WindowsHostFolder call makes and uses it.
  state.chosen = folder;
}

}  // namespace platform::kernel

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  return platform::kernel::CopyOutAsDrivePath(platform::kernel::WindowsHostFolder(), size, buffer);
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
  const std::string windows = platform::kernel::WindowsHostFolder();
  const std::string system = windows.empty() ? std::string() : windows + "/SYSTEM32";
  // If SYSTEM32 cannot be made, the empty path makes CopyOutAsDrivePath set ERROR_PATH_NOT_FOUND
  // and return 0.
  if (!system.empty() && !platform::kernel::MakeFolders(system)) return platform::kernel::CopyOutAsDrivePath({}, size, buffer);
  return platform::kernel::CopyOutAsDrivePath(system, size, buffer);
}
