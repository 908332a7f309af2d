// Version information of the layer's built-in libraries, so that callers
// that check a system library's version find one.
#include <strings.h>

#include <cstring>
#include <string_view>

#include "win/kernel.h"
#include "win/version.h"

namespace {

struct KnownFile {
  const char* baseName;
  DWORD versionMS;
  DWORD versionLS;
};

// The DirectSound 3 library's version.
constexpr KnownFile kKnownFiles[] = {
    {"DSOUND.DLL", 0x00040003, 0x00000448},
};

// What GetFileVersionInfoA copies out: a mark, then the fixed part.
struct VersionBlock {
  DWORD mark;
  VS_FIXEDFILEINFO fixed;
};
constexpr DWORD kBlockMark = 0x56455231;  // "VER1"

const KnownFile* FindFile(LPCSTR fileName) {
  if (fileName == nullptr) return nullptr;
  std::string_view name(fileName);
  const std::size_t cut = name.find_last_of("\\/:");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  for (const KnownFile& file : kKnownFiles) {
    if (name.size() == std::strlen(file.baseName) && strncasecmp(name.data(), file.baseName, name.size()) == 0) {
      return &file;
    }
  }
  return nullptr;
}

VersionBlock BlockOf(const KnownFile& file) {
  VersionBlock block{};
  block.mark = kBlockMark;
  block.fixed.dwSignature = VS_FFI_SIGNATURE;
  block.fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  block.fixed.dwFileVersionMS = block.fixed.dwProductVersionMS = file.versionMS;
  block.fixed.dwFileVersionLS = block.fixed.dwProductVersionLS = file.versionLS;
  block.fixed.dwFileFlagsMask = 0x3F;
  block.fixed.dwFileOS = VOS__WINDOWS32;
  block.fixed.dwFileType = VFT_DLL;
  return block;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) {
  if (handle != nullptr) *handle = 0;
  if (FindFile(fileName) == nullptr) {
    SetLastError(fileName == nullptr ? ERROR_INVALID_PARAMETER : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
  }
  return sizeof(VersionBlock);
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD size, LPVOID data) {
  const KnownFile* file = FindFile(fileName);
  if (file == nullptr) {
    SetLastError(fileName == nullptr ? ERROR_INVALID_PARAMETER : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (size < sizeof(VersionBlock)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const VersionBlock block = BlockOf(*file);
  std::memcpy(data, &block, sizeof block);
  return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
  if (block == nullptr || subBlock == nullptr || buffer == nullptr || length == nullptr) return FALSE;
  DWORD mark;
  std::memcpy(&mark, block, sizeof mark);
  if (mark != kBlockMark || std::strcmp(subBlock, "\\") != 0) return FALSE;
  auto* whole = static_cast<VersionBlock*>(const_cast<void*>(block));
  *buffer = &whole->fixed;
  *length = sizeof(VS_FIXEDFILEINFO);
  return TRUE;
}
