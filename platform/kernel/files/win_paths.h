// Windows paths taken apart into a drive and names, and the layer's current
// directories (one per drive, and a current drive, as on the original).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::kernel {

struct WinPath {
  char drive = 'C';                // upper case
  std::vector<std::string> names;  // empty for the drive's root
};

// Either separator; "X:\a", "X:a" (from drive X's current directory), "\a"
// (the current drive's root) and "a" (the current directory); "." and ".."
// are folded and doubled separators ignored. Names with characters no file
// name may hold fail with ERROR_INVALID_NAME, except "*" and "?" in the last
// name when wildcards are allowed. Network paths fail with ERROR_BAD_NETPATH.
// Failures set the last error and give nullopt.
std::optional<WinPath> ParseWinPath(const char* text, bool allowWildcards = false);

// "C:\a\b", or "C:\" for a root.
std::string FormatWinPath(const WinPath& path);

// The Windows path of a folder of this machine through the drive whose folder
// holds it most closely; nullopt when no drive holds it.
std::optional<WinPath> WinPathOfHostPath(const std::string& hostPath);

WinPath CurrentDirectory();
void SetCurrentDirectory(const WinPath& path);

}  // namespace platform::kernel
