// Version information of the layer's built-in libraries, so that callers
// that check a system library's version find one, and of loaded modules
// whose resource table carries a version.
#include <strings.h>

#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "kernel/modules/builtin_modules.h"
#include "user/resources/module_resource_table.h"
#include "win/kernel.h"
#include "win/version.h"
#include "platform/byte_fields.h"

namespace {

// A built-in library matched by base name alone; its single version is reported as both file and
// product version.
struct KnownFile {
  const char* baseName;
  DWORD versionMS;
  DWORD versionLS;
};

struct FileVersion {
  DWORD fileMS;
  DWORD fileLS;
  DWORD productMS;
  DWORD productLS;
};

// The DirectSound 3 library's version.
constexpr KnownFile kKnownFiles[] = {
    {"DSOUND.DLL", 0x00040003, 0x00000448},
};

// What GetFileVersionInfoA copies out: a mark, then the fixed part.
struct VersionBlock {
  // Lets VerQueryValueA recognise a block that GetFileVersionInfoA filled before handing out the
  // fixed part.
  DWORD mark;
  VS_FIXEDFILEINFO fixed;
};
constexpr DWORD kBlockMark = 0x56455231;  // "VER1"

// The version of a module that is loaded and carries one in its resource
// table (big-endian parts: file a.b.c.d, then product a.b.c.d).
std::optional<FileVersion> LoadedModuleVersion(LPCSTR fileName) {
  // Only a module already loaded in the process is examined, so an unloaded file yields no version
  // here.
  const HMODULE module = GetModuleHandleA(fileName);
  if (module == nullptr) return std::nullopt;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(GetProcAddress(module, "VelmorModuleResources"));
  const auto* size = reinterpret_cast<const std::uint32_t*>(GetProcAddress(module, "VelmorModuleResourcesSize"));
  // Both exports must be present; the second points at the table's byte count.
  if (bytes == nullptr || size == nullptr) return std::nullopt;
  const auto data =
      platform::user::FindResource(std::span<const std::uint8_t>(bytes, *size), platform::user::kResourceVersion, 1);
  // A shorter resource would let part() read past the data, so it counts as having no version.
  if (!data || data->size() < platform::user::kVersionResourceBytes) return std::nullopt;
  // part(i) reads the i-th big-endian 16-bit word; words 1, 2, 3, 4 give fileMS 0x00010002 and
  // fileLS 0x00030004.
  auto part = [&](std::size_t i) { return DWORD{platform::LoadBigEndianU16(data->data() + 2 * i)}; };
  return FileVersion{part(0) << 16 | part(1), part(2) << 16 | part(3), part(4) << 16 | part(5),
                     part(6) << 16 | part(7)};
}

std::optional<FileVersion> FindFile(LPCSTR fileName) {
  if (fileName == nullptr) return std::nullopt;
  std::string_view name(fileName);
  // Everything up to the last backslash, slash or colon is dropped, so a full path such as
  // "C:\WIN\SYSTEM\dsound.dll" compares as "dsound.dll".
  const std::size_t cut = name.find_last_of("\\/:");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  for (const KnownFile& file : kKnownFiles) {
    // Equal lengths are checked first, so the case-insensitive compare covers whole names and
    // never matches a mere prefix.
    if (name.size() == std::strlen(file.baseName) && strncasecmp(name.data(), file.baseName, name.size()) == 0) {
      return FileVersion{file.versionMS, file.versionLS, file.versionMS, file.versionLS};
    }
  }
  // The untrimmed name goes to GetModuleHandleA.
  return LoadedModuleVersion(fileName);
}

VersionBlock BlockOf(const FileVersion& file) {
  // Fields not set below stay zero from value initialisation.
  VersionBlock block{};
  block.mark = kBlockMark;
  block.fixed.dwSignature = VS_FFI_SIGNATURE;
  block.fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  block.fixed.dwFileVersionMS = file.fileMS;
  block.fixed.dwFileVersionLS = file.fileLS;
  block.fixed.dwProductVersionMS = file.productMS;
  block.fixed.dwProductVersionLS = file.productLS;
  block.fixed.dwFileFlagsMask = 0x3F;
  block.fixed.dwFileOS = VOS__WINDOWS32;
  block.fixed.dwFileType = VFT_DLL;
  return block;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) {
  // The handle is zeroed even when the file is unknown.
  if (handle != nullptr) *handle = 0;
  if (!FindFile(fileName)) {
    SetLastError(fileName == nullptr ? ERROR_INVALID_PARAMETER : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
  }
  // Every known file has a block of the same fixed size.
  return sizeof(VersionBlock);
}

// The handle argument is ignored. Checks run in order: unknown file, null buffer, buffer too
// small.
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD size, LPVOID data) {
  const std::optional<FileVersion> file = FindFile(fileName);
  if (!file) {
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
  // Only the root sub-block "\" is answered.
  if (mark != kBlockMark || std::strcmp(subBlock, "\\") != 0) return FALSE;
  // The returned pointer points into the caller's own block, so it stays valid only as long as
  // that block does.
  auto* whole = static_cast<VersionBlock*>(const_cast<void*>(block));
  *buffer = &whole->fixed;
  *length = sizeof(VS_FIXEDFILEINFO);
  return TRUE;
}

namespace {

// "version.dll", which callers load by name to find these three.
const bool kRegistered = [] {
  using platform::kernel::AsProc;
  // Runs during static initialisation, so the module exists before any caller can look it up.
  platform::kernel::RegisterBuiltinModule("VERSION", {
      {"GetFileVersionInfoSizeA", AsProc(&GetFileVersionInfoSizeA)},
      {"GetFileVersionInfoA", AsProc(&GetFileVersionInfoA)},
      {"VerQueryValueA", AsProc(&VerQueryValueA)},
  });
  return true;
}();

}  // namespace
