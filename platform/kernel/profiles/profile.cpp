// The profile calls: settings files read and changed through the layer's own
// file calls, so drives, the per-user overlay and sharing apply to them.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/lock_order.h"
#include "kernel/profiles/profile_text.h"
#include "kernel/system/windows_folder.h"
#include "win/kernel.h"

namespace {

using platform::kernel::ProfileText;

// Far beyond any settings file; a bigger one is not read as one.
constexpr DWORD kLargestProfile = 16u << 20;

// Writers of one file must not interleave their read, change and replace.
platform::RankedMutex& WriteLock() {
  static platform::RankedMutex lock{platform::LockRank::kProfiles};
  return lock;
}

// A name without a folder is in the Windows directory.
std::string ProfilePath(LPCSTR fileName) {
  if (std::strpbrk(fileName, "\\/:") != nullptr) return fileName;
  char windows[MAX_PATH];
  const UINT length = GetWindowsDirectoryA(windows, sizeof windows);
  if (length == 0 || length >= sizeof windows) return {};
  return std::string(windows) + "\\" + fileName;
}

// The file's whole text; nullopt for a file that is missing or cannot be
// read whole.
std::optional<std::string> ReadProfile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> text;
  const DWORD size = GetFileSize(file, nullptr);
  if (size != INVALID_FILE_SIZE && size <= kLargestProfile) {
    text.emplace(size, '\0');
    DWORD got = 0;
    if (!ReadFile(file, text->data(), size, &got, nullptr) || got != size) text.reset();
  }
  CloseHandle(file);
  return text;
}

ProfileText ReadProfileText(LPCSTR fileName) {
  const std::string path = fileName != nullptr ? ProfilePath(fileName) : std::string();
  return ProfileText(path.empty() ? std::string() : ReadProfile(path).value_or(std::string()));
}

bool ProfileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Written beside the file and moved over it in one step.
bool ReplaceProfile(const std::string& path, const std::string& text) {
  const std::string next = path + ".new";
  HANDLE file =
      CreateFileA(next.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const bool written = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) &&
                       put == text.size() && FlushFileBuffers(file);
  CloseHandle(file);
  if (written && MoveFileExA(next.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  const DWORD error = GetLastError();
  DeleteFileA(next.c_str());
  SetLastError(error);
  return false;
}

DWORD CopyString(std::string_view text, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return 0;
  const std::size_t copied = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = '\0';
  return static_cast<DWORD>(copied);
}

// Names each ended by a zero, one more zero after the last; a list that does
// not fit ends with two zeros and answers size - 2.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return 0;
  if (size == 1) {
    buffer[0] = '\0';
    return 0;
  }
  std::size_t at = 0;
  for (const std::string& name : names) {
    if (at + name.size() + 2 > size) {
      // The last name that fitted may already reach size - 1: then nothing
      // of this one fits.
      const std::size_t room = at < size - 2 ? size - 2 - at : 0;
      std::memcpy(buffer + at, name.data(), room);
      buffer[size - 2] = '\0';
      buffer[size - 1] = '\0';
      return size - 2;
    }
    std::memcpy(buffer + at, name.c_str(), name.size() + 1);
    at += name.size() + 1;
  }
  buffer[at] = '\0';
  return static_cast<DWORD>(at);
}

// Decimal or "0x" hexadecimal with an optional sign, up to the first other
// character; values past 32 bits keep their low bits, as a 32-bit sum would.
INT ParseProfileInt(std::string_view text) {
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  unsigned base = 10;
  if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
    base = 16;
    at += 2;
  }
  std::uint32_t value = 0;
  for (; at < text.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    unsigned digit;
    if (std::isdigit(c)) {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(c)) {
      digit = static_cast<unsigned>(std::tolower(c) - 'a' + 10);
    } else {
      break;
    }
    value = value * base + digit;
  }
  return static_cast<INT>(negative ? 0u - value : value);
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName) {
  const ProfileText profile = ReadProfileText(fileName);
  if (section == nullptr) return CopyList(profile.SectionNames(), buffer, size);
  if (key == nullptr) return CopyList(profile.KeyNames(section), buffer, size);
  if (const std::optional<std::string> value = profile.Find(section, key)) return CopyString(*value, buffer, size);
  std::string_view fallback = defaultValue != nullptr ? defaultValue : "";
  while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
  return CopyString(fallback, buffer, size);
}

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size) {
  return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, "WIN.INI");
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  if (section == nullptr || key == nullptr || fileName == nullptr) return static_cast<UINT>(defaultValue);
  const std::optional<std::string> value = ReadProfileText(fileName).Find(section, key);
  return static_cast<UINT>(value ? ParseProfileInt(*value) : defaultValue);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  // All three null asks to write out a cached file; nothing is cached here.
  if (section == nullptr) return key == nullptr && value == nullptr ? TRUE : FALSE;
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string path = ProfilePath(fileName);
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::lock_guard lock(WriteLock());
  std::optional<std::string> text = ReadProfile(path);
  // A file that is there but cannot be read whole is not replaced by a part.
  if (!text && ProfileExists(path)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  ProfileText profile(text.value_or(std::string()));
  if (key == nullptr) {
    if (!profile.RemoveSection(section)) return TRUE;
  } else if (value == nullptr) {
    if (!profile.RemoveKey(section, key)) return TRUE;
  } else {
    profile.Set(section, key, value);
  }
  return ReplaceProfile(path, profile.Text()) ? TRUE : FALSE;
}
