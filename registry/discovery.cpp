// Finding component files: every "*.CVC" file in the current directory, the
// Windows and System directories, the registry's own directory and each
// directory on PATH, registered for everyone in that order.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "registry.h"
#include "search_path.h"
#include "win/kernel.h"

namespace cinreg {

namespace {

constexpr char kPattern[] = "*.CVC";

// A directory a Windows call writes into a buffer of MAX_PATH bytes;
// "" when the call fails or would not fit.
template <typename Call>
std::string DirectoryFrom(Call call) {
  char buffer[MAX_PATH];
  const DWORD length = call(buffer, static_cast<DWORD>(sizeof buffer));
  return length == 0 || length >= sizeof buffer ? std::string() : std::string(buffer, length);
}

std::string OwnDirectory() {
  const HMODULE self = GetModuleHandleA("CINREG");
  if (self == nullptr) return {};
  std::string path = DirectoryFrom([self](LPSTR buffer, DWORD size) { return GetModuleFileNameA(self, buffer, size); });
  std::size_t cut = path.rfind('\\');
  if (cut == std::string::npos) cut = path.rfind('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string EnvironmentPath() {
  const DWORD size = GetEnvironmentVariableA("PATH", nullptr, 0);
  if (size == 0) return {};
  std::string value(size, '\0');
  const DWORD length = GetEnvironmentVariableA("PATH", value.data(), size);
  value.resize(length < size ? length : 0);
  return value;
}

}  // namespace

void Registry::ScanDirectory(const char* directory) {
  // Whatever the directory and the pattern add up to must stay inside the
  // path rule of the layer's calls; a longer one is left out.
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(directory, sizeof full, full, nullptr);
  std::string folder = length > 0 && length < sizeof full ? std::string(full, length) : std::string(directory);
  if (folder.empty()) return;
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  const std::string pattern = folder + kPattern;
  if (pattern.size() >= MAX_PATH) return;

  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.emplace_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  // In name order, so components register in the same order on every machine.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = folder + name;
    if (path.size() < MAX_PATH) RegisterFile(path.c_str(), kCinForEveryone);
  }
  SetErrorMode(oldMode);
}

void Registry::Discover() {
  const std::string directories[] = {
      DirectoryFrom([](LPSTR buffer, DWORD size) { return GetCurrentDirectoryA(size, buffer); }),
      DirectoryFrom([](LPSTR buffer, DWORD size) { return GetWindowsDirectoryA(buffer, size); }),
      DirectoryFrom([](LPSTR buffer, DWORD size) { return GetSystemDirectoryA(buffer, size); }),
      OwnDirectory(),
  };
  for (const std::string& directory : directories) {
    if (!directory.empty()) ScanDirectory(directory.c_str());
  }
  for (const std::string& entry : SearchPathEntries(EnvironmentPath())) ScanDirectory(entry.c_str());
}

}  // namespace cinreg
