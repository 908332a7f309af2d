// The current directory and the temporary folder, as Windows paths.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/files/errno_to_win32.h"
#include "kernel/files/host_paths.h"
#include "kernel/files/win_paths.h"
#include "kernel/system/copy_out.h"
#include "kernel/system/program_folder.h"

namespace {

using platform::kernel::CopyOutText;

// Builds a per-user folder under TMPDIR when that is an absolute path, and under /tmp otherwise,
// named with the numeric user id. For uid 1000 with no TMPDIR that is /tmp/velmor-1000. An empty
// result means the folder could not be made or was rejected, and GetTempPathA turns that into
// ERROR_PATH_NOT_FOUND.
std::string TemporaryHostFolder() {
  const char* base = std::getenv("TMPDIR");
  const std::string folder =
      std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/velmor-" + std::to_string(getuid());
  // Private to the user: other users must not plant files the program reads.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat info {};
  // lstat does not follow a symbolic link at this name, so a link fails the directory test. The
  // owner check rejects a folder another user made first, since EEXIST from mkdir says nothing
  // about who owns it.
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) return {};
  return platform::kernel::CanonicalFolder(folder);
}

}  // namespace

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
  return CopyOutText(platform::kernel::FormatWinPath(platform::kernel::CurrentDirectory()), bufferLength, buffer);
}

// Checks before changing anything. A missing target gives ERROR_FILE_NOT_FOUND when its parent
// exists and ERROR_PATH_NOT_FOUND when it does not. An existing non-folder gives ERROR_DIRECTORY.
// Parse or locate failures return FALSE without setting an error here.
BOOL SetCurrentDirectoryA(LPCSTR pathName) {
  const std::optional<platform::kernel::WinPath> path = platform::kernel::ParseWinPath(pathName);
  if (!path) return FALSE;
  const std::optional<platform::kernel::HostLocation> location = platform::kernel::Locate(*path);
  if (!location) return FALSE;
  if (!location->Exists()) {
    return platform::kernel::FailWith(location->parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
  }
  if (!platform::kernel::IsHostDirectory(location->ReadPath())) return platform::kernel::FailWith(ERROR_DIRECTORY);
  platform::kernel::SetCurrentDirectory(*path);
  return TRUE;
}

DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer) {
  const std::string folder = TemporaryHostFolder();
  const std::optional<platform::kernel::WinPath> path =
      folder.empty() ? std::nullopt : platform::kernel::WinPathOfHostPath(folder);
  if (!path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  std::string text = platform::kernel::FormatWinPath(*path);
  // The returned temporary path always ends in a backslash; one is added only when the formatted
  // path lacks it, so it is never doubled.
  if (text.back() != '\\') text += '\\';
  return CopyOutText(text, bufferLength, buffer);
}

DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart) {
  if (fileName == nullptr || *fileName == '\0') {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  const std::optional<platform::kernel::WinPath> path = platform::kernel::ParseWinPath(fileName, true);
  if (!path) return 0;
  std::string text = platform::kernel::FormatWinPath(*path);
  // A folder named with its trailing separator keeps it, as on the original.
  const char last = fileName[std::strlen(fileName) - 1];
  const bool endsWithSeparator = (last == '\\' || last == '/') && text.back() != '\\';
  if (endsWithSeparator) text += '\\';
  const DWORD result = CopyOutText(text, bufferLength, buffer);
  // filePart is set only when the result equals the text's length. It then points into the
  // caller's buffer just past the last backslash, so "C:\GAMES\SAVE.DAT" gives "SAVE.DAT". It is
  // null when the path ends in a backslash.
  if (filePart != nullptr && result == text.size()) {
    const std::size_t slash = text.rfind('\\');
    *filePart = text.back() == '\\' ? nullptr : buffer + slash + 1;
  }
  return result;
}
