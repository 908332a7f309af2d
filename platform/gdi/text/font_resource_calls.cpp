// AddFontResourceA and RemoveFontResourceA: font files of the program,
// found through the drives like any file it opens.
#include <optional>
#include <string>

#include "gdi/text/added_fonts.h"
#include "kernel/files/host_paths.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace {

// The file a Windows path names on this machine; none (with the last error
// set) when it does not exist.
std::optional<std::string> FontFilePath(LPCSTR fileName) {
  if (fileName == nullptr || *fileName == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  const auto location = platform::kernel::LocatePath(fileName);
  if (!location) return std::nullopt;
  if (!location->Exists() || platform::kernel::IsHostDirectory(location->ReadPath())) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  return location->ReadPath();
}

}  // namespace

int AddFontResourceA(LPCSTR fileName) {
  const std::optional<std::string> path = FontFilePath(fileName);
  if (!path) return 0;
  const int added = platform::gdi::text::AddFontFile(*path);
  if (added == 0) SetLastError(ERROR_INVALID_PARAMETER);
  return added;
}

BOOL RemoveFontResourceA(LPCSTR fileName) {
  const std::optional<std::string> path = FontFilePath(fileName);
  if (!path) return FALSE;
  if (!platform::gdi::text::RemoveFontFile(*path)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}
