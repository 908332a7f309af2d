// Finding the key of a list section that names a device, for the settings
// kept per device (mixer device information, MIDI maps).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>

#include "audio/audio_state.h"
#include "config/config.h"

namespace {

// The key names of a section are read into this much room; a longer list
// is searched as far as it was read.
constexpr std::uint32_t kKeyListRoom = 2048;

struct DeviceKey {
  std::string_view text;
  std::string_view qualifier;  // empty: any driver version
  bool prefixMatches;          // single quotes: the text may begin the device name
};

// A quoted key ends at the last matching quote; one without a closing quote
// names no device.
std::optional<DeviceKey> ParseKey(const char* key) {
  const char quote = key[0];
  if (quote != '\'' && quote != '"') return DeviceKey{key, {}, false};
  const char* close = std::strrchr(key + 1, quote);
  if (close == nullptr) return std::nullopt;
  return DeviceKey{std::string_view(key + 1, static_cast<std::size_t>(close - key - 1)), close + 1, quote == '\''};
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Reads ";major.minor" and an optional run of signs, field by field as a
// formatted scan would: separators are runs of their characters, numbers
// may have blanks and a sign before them. The count of fields read.
class QualifierScan {
 public:
  explicit QualifierScan(std::string_view text) : text_(text) {}

  int Fields(int& major, int& minor, char& sign) {
    if (!Run(";")) return 0;
    if (!Number(major)) return 1;
    if (!Run(".")) return 2;
    if (!Number(minor)) return 3;
    if (at_ >= text_.size() || (text_[at_] != '+' && text_[at_] != '-')) return 4;
    sign = text_[at_];
    return 5;
  }

 private:
  bool Run(const char* characters) {
    const std::size_t start = at_;
    while (at_ < text_.size() && std::strchr(characters, text_[at_]) != nullptr && text_[at_] != '\0') ++at_;
    return at_ > start;
  }

  bool Number(int& out) {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    bool negative = false;
    if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) negative = text_[at_++] == '-';
    const std::size_t digits = at_;
    long long value = 0;
    for (; at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])); ++at_) {
      value = std::min<long long>(value * 10 + (text_[at_] - '0'), 0x7FFFFFFF);
    }
    if (at_ == digits) return false;
    out = static_cast<int>(negative ? -value : value);
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

bool VersionMatches(std::string_view qualifier, std::uint32_t driverVersion) {
  int major = 0;
  int minor = 0;
  char sign = '\0';
  const int fields = QualifierScan(qualifier).Fields(major, minor, sign);
  if (fields <= 3) return false;
  const long long wanted = static_cast<long long>(major) * 256 + (minor & 0xFF);
  const long long driver = driverVersion;
  if (sign == '+') return driver >= wanted;
  if (sign == '-') return driver <= wanted;
  return driver == wanted;
}

bool KeyNamesDevice(const char* key, std::string_view deviceName, std::uint32_t driverVersion) {
  const std::optional<DeviceKey> parsed = ParseKey(key);
  if (!parsed) return false;
  const bool named = SameLetters(parsed->text, deviceName) ||
                     (parsed->prefixMatches && parsed->text.size() <= deviceName.size() &&
                      SameLetters(parsed->text, deviceName.substr(0, parsed->text.size())));
  if (!named) return false;
  return driverVersion == 0 || parsed->qualifier.empty() || VersionMatches(parsed->qualifier, driverVersion);
}

}  // namespace

AudioErr audioFindDeviceKey(const FileSpec* file, const char* section, char* buffer, std::uint32_t bufferSize,
                            const char* deviceName, std::uint32_t driverVersion) {
  using vorlak::audio::SetError;
  char keys[kKeyListRoom];
  const ConfigErr error = configGetString(file, section, nullptr, keys, sizeof keys, nullptr);
  if (error != 0 && error != kConfigErrTooLarge) return SetError(error);
  const std::string_view device = deviceName != nullptr ? deviceName : "";
  for (const char* key = keys; *key != '\0'; key += std::strlen(key) + 1) {
    if (!KeyNamesDevice(key, device, driverVersion)) continue;
    const std::size_t length = std::strlen(key);
    if (buffer == nullptr || length >= bufferSize) return SetError(kConfigErrTooLarge);
    std::memcpy(buffer, key, length + 1);
    return SetError(0);
  }
  return SetError(kConfigErrNoEntry);
}
