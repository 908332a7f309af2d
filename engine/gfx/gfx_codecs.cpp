/*
 * Builds the process-wide codec list from the settings section and answers lookups into it.
 * LoadCodecList walks every key of the section, reads each value and lets ParseCodec split it into
 * tag, library name and user value. Each accepted entry goes to the front, so the list ends in
 * reverse settings order, and gfxGetCodec indexes that order.
 */
#include "gfx/gfx_codecs.h"

#include <cstdlib>
#include <cstring>

#include "config/config.h"
#include "gfx/gfx_state.h"

namespace vorlak::gfx {
namespace {

constexpr char kSection[] = "Graphics.Decompressors";
constexpr std::size_t kMaxTag = 8;
constexpr char kSeparators[] = ",;:";

bool ParseCodec(const char* key, const char* value, GfxCodecEntry* entry) {
  // The library name runs up to the first separator, so "EMPTY=,5" gives length 0 and is refused;
  // the name must also leave room for its terminator.
  const std::size_t nameLength = std::strcspn(value, kSeparators);
  if (nameLength == 0 || nameLength >= sizeof entry->library) return false;
  *entry = GfxCodecEntry{};
  std::memcpy(entry->tag, key, std::strlen(key));
  std::memcpy(entry->library, value, nameLength);
  const char* rest = value + nameLength;
  rest += std::strspn(rest, kSeparators);
  // Base 0 follows C notation: ";;0x10" yields 16, ": 010" yields octal 8, and a missing number
  // yields 0.
  entry->userValue = static_cast<std::uint32_t>(std::strtoul(rest, nullptr, 0));
  return true;
}

}  // namespace

void LoadCodecList() {
  std::vector<GfxCodecEntry>& codecs = State().codecs;
  codecs.clear();
  char keys[1024] = "";
  configGetString(nullptr, kSection, nullptr, keys, sizeof keys, nullptr);
  // The loop reads keys as consecutive null-terminated names and stops at the first empty one.
  for (const char* key = keys; *key != '\0'; key += std::strlen(key) + 1) {
    // Tags longer than kMaxTag are skipped, such as the nine-character "LONGERTAG".
    if (std::strlen(key) > kMaxTag) continue;
    char value[256] = "";
    if (configGetString(nullptr, kSection, key, value, sizeof value, nullptr) != 0) continue;
    GfxCodecEntry entry;
    if (ParseCodec(key, value, &entry)) codecs.insert(codecs.begin(), entry);
  }
}

}  // namespace vorlak::gfx

using namespace vorlak::gfx;

std::uint16_t gfxGetCodecCount() { return static_cast<std::uint16_t>(State().codecs.size()); }

const GfxCodecEntry* gfxGetCodec(std::uint16_t index) {
  const std::vector<GfxCodecEntry>& codecs = State().codecs;
  return index < codecs.size() ? &codecs[index] : nullptr;
}
