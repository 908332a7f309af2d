// Reading settings: values, the lists of sections and keys, and values
// read as booleans and integers.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "config/config_state.h"
#include "config/config_text.h"

namespace vorlak::config {

namespace {

// Copies the text, cut to size - 1 characters, and a terminating zero.
// False when it was cut; size 0 writes nothing, and nothing fits.
bool CopyCut(std::string_view text, char* buffer, std::uint32_t size) {
  if (buffer == nullptr || size == 0) return false;
  const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return count == text.size();
}

// Each name followed by a zero byte, and one more zero at the end. A name
// goes in only when it fits with two zero bytes after it. An empty name is
// left out: it would read as the end of the list.
ConfigErr CopyList(const std::vector<std::string_view>& names, char* buffer, std::uint32_t size) {
  if (buffer == nullptr || size == 0) return kConfigErrTooLarge;
  std::size_t used = 0;
  ConfigErr error = 0;
  for (const std::string_view name : names) {
    if (name.empty()) continue;
    if (used + name.size() + 2 > size) {
      error = kConfigErrTooLarge;
      break;
    }
    std::memcpy(buffer + used, name.data(), name.size());
    used += name.size();
    buffer[used++] = '\0';
  }
  buffer[used] = '\0';
  if (used == 0 && size >= 2) buffer[1] = '\0';
  return error;
}

ConfigErr ReadInto(std::string_view text, const char* section, const char* key, char* buffer,
                   std::uint32_t size) {
  const ConfigText config(text);
  std::vector<std::string_view> names;
  if (section == nullptr) {
    for (const SectionSpan& found : config.Sections()) names.push_back(found.name);
    return CopyList(names, buffer, size);
  }
  const std::optional<SectionSpan> found = config.FindSection(section);
  if (!found) return kConfigErrNoEntry;
  if (key == nullptr) {
    for (const EntrySpan& entry : config.Entries(*found)) names.push_back(entry.key);
    return CopyList(names, buffer, size);
  }
  const std::optional<EntrySpan> entry = config.FindEntry(*found, key);
  if (!entry) return kConfigErrNoEntry;
  return CopyCut(entry->value, buffer, size) ? 0 : kConfigErrTooLarge;
}

// Numbers and booleans are read from at most this many bytes of the value.
constexpr std::uint32_t kShortValueSize = 64;

// The value cut to the short buffer: 0 when there is one, cut or whole.
ConfigErr ReadShortValue(const FileSpec* file, const char* section, const char* key,
                         char (&value)[kShortValueSize]) {
  const ConfigErr error = configGetString(file, section, key, value, sizeof value, nullptr);
  return error == kConfigErrTooLarge ? 0 : error;
}

bool StartsWithNoCase(const char* text, std::string_view prefix) {
  return std::strlen(text) >= prefix.size() && EqualsNoCase(std::string_view(text, prefix.size()), prefix);
}

std::optional<std::uint16_t> BoolOf(const char* text) {
  for (const char* word : {"true", "yes", "on", "1"})
    if (StartsWithNoCase(text, word)) return 1;
  for (const char* word : {"false", "no", "off", "0"})
    if (StartsWithNoCase(text, word)) return 0;
  return std::nullopt;
}

}  // namespace

}  // namespace vorlak::config

using namespace vorlak::config;

ConfigErr configGetString(const FileSpec* file, const char* section, const char* key, char* buffer,
                          std::uint32_t size, const char* defaultValue) {
  ConfigFilePtr record;
  ConfigErr error = AcquireFile(file, record);
  if (error == 0) {
    const TextHold hold(*record);
    error = hold.error() != 0 ? hold.error() : ReadInto(hold.text(), section, key, buffer, size);
    if (error == 0 || error == kConfigErrTooLarge) return SetError(error);
  }
  CopyCut(defaultValue != nullptr ? defaultValue : "", buffer, size);
  return SetError(error);
}

ConfigErr configGetBool(const FileSpec* file, const char* section, const char* key, std::uint16_t* value) {
  char text[kShortValueSize];
  if (const ConfigErr error = ReadShortValue(file, section, key, text); error != 0) return SetError(error);
  const std::optional<std::uint16_t> flag = BoolOf(text);
  if (!flag) return SetError(kConfigErrBadValue);
  if (value != nullptr) *value = *flag;
  return SetError(0);
}

ConfigErr configGetInt(const FileSpec* file, const char* section, const char* key, std::int32_t* value,
                       std::int32_t minimum, std::int32_t maximum) {
  char text[kShortValueSize];
  if (const ConfigErr error = ReadShortValue(file, section, key, text); error != 0) return SetError(error);
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text, &end, 0);
  if (end == text || errno == ERANGE || number < minimum || number > maximum) return SetError(kConfigErrBadValue);
  if (value != nullptr) *value = static_cast<std::int32_t>(number);
  return SetError(0);
}
