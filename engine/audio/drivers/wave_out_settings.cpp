/*
 * Reads how a waveOut device is fed from its setting text and derives the numbers the feeder works
 * with. ReadWaveOutDeviceSettings looks up the key naming the device, falling back to "default",
 * and passes the value to ParseWaveOutFeeding, which reads it through FeedingScan. NarrowFormats
 * and LeadFor then work on the parsed WaveOutFeeding for an opened format.
 */
#include "audio/drivers/wave_out_settings.h"

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cstring>

#include "audio/audio.h"
#include "config/config.h"

namespace vorlak::audio::drivers {
namespace {

constexpr char kSection[] = "DadoRez.DeviceInfo";
constexpr std::uint32_t kValueRoom = 64;

// Reads numbers separated by runs of ',', ';' or ':' the way a formatted
// scan does: blanks may stand before a number or a separator.
class FeedingScan {
 public:
  explicit FeedingScan(std::string_view text) : text_(text) {}

  // The count of numbers read, at most `room`.
  int Numbers(long long* values, int room) {
    int count = 0;
    while (count < room) {
      // Each number after the first must follow a run of separators, so "4 5 6" yields only the 4
      // and the scan stops there.
      if (count > 0 && !Separator()) break;
      if (!Number(values[count])) break;
      ++count;
    }
    return count;
  }

 private:
  void SkipBlanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool Separator() {
    SkipBlanks();
    const std::size_t start = at_;
    while (at_ < text_.size() && (text_[at_] == ',' || text_[at_] == ';' || text_[at_] == ':')) ++at_;
    return at_ > start;
  }
  bool Number(long long& out) {
    SkipBlanks();
    bool negative = false;
    if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) negative = text_[at_++] == '-';
    const std::size_t digits = at_;
    long long value = 0;
    for (; at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])); ++at_)
      value = std::min<long long>(value * 10 + (text_[at_] - '0'), 0xFFFFFFFFLL);
    // A lone sign or a non-digit fails the number and ends the scan.
    if (at_ == digits) return false;
    out = negative ? -value : value;
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// Reads the value of the key; false when absent.
bool ReadValue(const char* key, char (&value)[kValueRoom]) {
  const ConfigErr error = configGetString(nullptr, kSection, key, value, sizeof value, nullptr);
  // A value too large for the buffer still counts as present, and the parse works on whatever the
  // buffer received.
  return error == 0 || error == kConfigErrTooLarge;
}

}  // namespace

std::optional<WaveOutFeeding> ParseWaveOutFeeding(std::string_view text) {
  long long values[6] = {};
  const int count = FeedingScan(text).Numbers(values, 6);
  if (count < 3) return std::nullopt;
  // A ring needs at least one header of at least a kernel granule (8
  // frames); the counts must make a ring that memory can hold.
  if (values[0] < 1 || values[1] < 8 || values[2] < 0 || (count > 3 && values[3] < 0)) return std::nullopt;
  // The product is taken unsigned: 4096 headers of 1024 frames is exactly 1 << 22 and passes,
  // while 4097 fails.
  if (static_cast<unsigned long long>(values[0]) * static_cast<unsigned long long>(values[1]) > kMostRingFrames)
    return std::nullopt;
  WaveOutFeeding feeding;
  feeding.headers = static_cast<std::uint32_t>(values[0]);
  feeding.framesPerHeader = static_cast<std::uint32_t>(values[1]);
  feeding.writeAheadFrames = static_cast<std::uint32_t>(values[2]);
  if (count > 3) feeding.initialCommitFrames = static_cast<std::uint32_t>(values[3]);
  // A rate or size outside the listed values is ignored, not refused, leaving the field 0.
  if (count > 4 && (values[4] == 11025 || values[4] == 22050 || values[4] == 44100))
    feeding.onlyRate = static_cast<std::uint32_t>(values[4]);
  if (count > 5 && (values[5] == 8 || values[5] == 16)) feeding.onlyBits = static_cast<std::uint16_t>(values[5]);
  return feeding;
}

std::uint32_t NarrowFormats(std::uint32_t formats, const WaveOutFeeding& feeding) {
  switch (feeding.onlyRate) {
    case 11025: formats &= 0x00F; break;
    case 22050: formats &= 0x0F0; break;
    case 44100: formats &= 0xF00; break;
    default: break;
  }
  // Rate and size masks combine: onlyRate 22050 with onlyBits 8 leaves formats & 0x030.
  if (feeding.onlyBits == 8) formats &= 0x333;
  if (feeding.onlyBits == 16) formats &= 0xCCC;
  return formats;
}

WaveOutLead LeadFor(const WaveOutFeeding& feeding, std::uint32_t frameBytes, std::uint32_t rate) {
  WaveOutLead lead{};
  lead.framesPerHeader = feeding.framesPerHeader;
  // Rounds down to whole 8-byte granules: at 2 bytes a frame the count must be a multiple of 4, so
  // 1023 becomes 1020.
  if (frameBytes != 0 && frameBytes < 8) lead.framesPerHeader -= lead.framesPerHeader % (8 / frameBytes);
  // Rounds up to whole frames: 40 ms at 22050 Hz gives 882.
  const std::uint64_t answer = (std::uint64_t{kWaveOutAnswerMs} * rate + 999) / 1000;
  const std::uint64_t least = lead.framesPerHeader + answer;
  // With "4, 1023, 2048" at 22050 Hz 8-bit stereo, least is 1020 + 882 = 1902, so the lead is 2048
  // and the wake mark is max(1024, 1902) = 1902.
  lead.leadFrames = std::max<std::uint64_t>(feeding.writeAheadFrames, least);
  lead.wakeMarkFrames = std::max(lead.leadFrames / 2, least);
  lead.answerFrames = answer;
  return lead;
}

WaveOutDeviceSettings ReadWaveOutDeviceSettings(const char* deviceName, std::uint32_t driverVersion) {
  WaveOutDeviceSettings settings;
  // True when the value decides the settings.
  const auto apply = [&settings](const char* value) {
    // "not supported" in any case settles the lookup without reading any numbers.
    if (strcasecmp(value, "not supported") == 0) {
      settings.supported = false;
      return true;
    }
    const std::optional<WaveOutFeeding> parsed = ParseWaveOutFeeding(value);
    if (parsed) settings.feeding = *parsed;
    return parsed.has_value();
  };
  char key[256];
  char value[kValueRoom];
  // Only the low 16 bits of the version are matched. A device key whose value neither parses nor
  // says "not supported" falls through to "default".
  if (audioFindDeviceKey(nullptr, kSection, key, sizeof key, deviceName, driverVersion & 0xFFFF) == 0 &&
      ReadValue(key, value) && apply(value))
    return settings;
  // When "default" is absent or does not parse, the feeding keeps WaveOutFeeding's own defaults.
  if (ReadValue("default", value)) apply(value);
  return settings;
}

}  // namespace vorlak::audio::drivers
