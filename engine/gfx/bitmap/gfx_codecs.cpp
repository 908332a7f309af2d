/*
 * Reads the codec settings into the shared codec list and answers lookups from that list.
 * LoadCodecList empties State().codecs, which frees the libraries held by earlier records. It then
 * parses each key's value, loads the named library, and keeps the record only when a decoder entry
 * is found. FindCodec, gfxGetCodecCount and gfxGetCodec all read that list, so they see nothing
 * until LoadCodecList has run, and the pointers they return stay valid only until it runs again.
 */
#include "gfx/bitmap/gfx_codecs.h"

#include <cstdlib>
#include <cstring>

#include "config/config.h"
#include "file/file.h"
#include "gfx/bitmap/bitmap_format.h"
#include "gfx/gfx_state.h"

namespace vorlak::gfx {
namespace {

constexpr char kSection[] = "Graphics.Decompressors";
constexpr std::size_t kMaxTag = kBitmapCodecTagSize;
constexpr char kSeparators[] = ",;:";
// The names a codec library may export its entry under, in the order tried.
constexpr const char* kEntryNames[] = {"gfxXDecProc", "_gfxXDecProc", "GFXXDECPROC", "_GFXXDECPROC"};

// Splits "library<separators>user value"; false when there is no library name.
bool ParseValue(const char* key, const char* value, GfxCodecEntry* entry) {
  // For example, "dec.dll;0x10" gives a name length of 7; the library field must also keep room
  // for a terminator.
  const std::size_t nameLength = std::strcspn(value, kSeparators);
  if (nameLength == 0 || nameLength >= sizeof entry->library) return false;
  *entry = GfxCodecEntry{};
  // The caller has already limited the key to at most 8 characters, and the reset above leaves the
  // rest of the tag zero.
  std::memcpy(entry->tag, key, std::strlen(key));
  std::memcpy(entry->library, value, nameLength);
  const char* rest = value + nameLength;
  rest += std::strspn(rest, kSeparators);
  // Base 0 accepts hex, octal or decimal, and a missing number gives 0, so "dec.dll;;0x10" yields
  // 16.
  entry->userValue = static_cast<std::uint32_t>(std::strtoul(rest, nullptr, 0));
  return true;
}

// By the name as given, else as a path below the engine's system directory.
CodecLibrary LoadLibraryNamed(const char* name) {
  if (HMODULE module = LoadLibraryA(name)) return CodecLibrary(module);
  FileSpec system;
  if (fileGetSystemDirectory(&system) != 0) return {};
  const FileSpec beside(system, name);
  char path[kFilePathBufferSize];
  if (beside.IsEmpty() || beside.GetFullPath(path, sizeof path) != 0) return {};
  return CodecLibrary(LoadLibraryA(path));
}

GfxXDecProc FindEntry(HMODULE module) {
  for (const char* name : kEntryNames)
    if (FARPROC entry = GetProcAddress(module, name)) return reinterpret_cast<GfxXDecProc>(entry);
  return nullptr;
}

}  // namespace

void LoadCodecList() {
  std::vector<CodecRecord>& codecs = State().codecs;
  codecs.clear();
  // With no key named, the buffer receives the section's keys, each ended by a zero and the whole
  // list by an empty one, which the loop below walks.
  char keys[1024] = "";
  configGetString(nullptr, kSection, nullptr, keys, sizeof keys, nullptr);
  for (const char* key = keys; *key != '\0'; key += std::strlen(key) + 1) {
    if (std::strlen(key) > kMaxTag) continue;
    char value[256] = "";
    if (configGetString(nullptr, kSection, key, value, sizeof value, nullptr) != 0) continue;
    CodecRecord codec;
    if (!ParseValue(key, value, &codec.info)) continue;
    codec.library = LoadLibraryNamed(codec.info.library);
    if (codec.library.get() == nullptr) continue;
    codec.decode = FindEntry(codec.library.get());
    if (codec.decode == nullptr) continue;  // the library is freed with the record
    // Inserting at the front reverses the settings' order, so gfxGetCodec indices run opposite to
    // the keys.
    codecs.insert(codecs.begin(), std::move(codec));
  }
}

const CodecRecord* FindCodec(const char* tag) {
  for (const CodecRecord& codec : State().codecs)
    if (std::memcmp(codec.info.tag, tag, kBitmapCodecTagSize) == 0) return &codec;
  return nullptr;
}

}  // namespace vorlak::gfx

using namespace vorlak::gfx;

std::uint16_t gfxGetCodecCount() { return static_cast<std::uint16_t>(State().codecs.size()); }

const GfxCodecEntry* gfxGetCodec(std::uint16_t index) {
  const std::vector<CodecRecord>& codecs = State().codecs;
  // Out-of-range indices return null.
  return index < codecs.size() ? &codecs[index].info : nullptr;
}
