// How a waveOut device is fed, from the mixer's per-device settings
// (section DadoRez.DeviceInfo): a key that names the device, else the key
// "default", whose value is "headers, frames per header, write-ahead
// frames[, initial commit frames[, rate[, sample size]]]" separated by
// commas, semicolons or colons; or "not supported".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorlak::audio::drivers {

struct WaveOutFeeding {
  std::uint32_t headers = 16;
  std::uint32_t framesPerHeader = 1024;
  std::uint32_t writeAheadFrames = 4096;
  std::uint32_t initialCommitFrames = 0;
  std::uint32_t onlyRate = 0;  // 11025, 22050 or 44100 narrows the formats; else 0
  std::uint16_t onlyBits = 0;  // 8 or 16 narrows the formats; else 0
};

// The most frames a ring may hold (a minute and a half at 44,100 Hz); a
// value asking for more is not taken.
inline constexpr std::uint64_t kMostRingFrames = 1u << 22;

// Null when the text does not parse (fewer than three numbers, or numbers
// no ring can be made of).
std::optional<WaveOutFeeding> ParseWaveOutFeeding(std::string_view text);

// The formats the settings leave of the device's WAVE_FORMAT_* bits.
std::uint32_t NarrowFormats(std::uint32_t formats, const WaveOutFeeding& feeding);

// The waveOut feeder's shortest sleep, and what it is given to answer its
// device when a header comes back: two of them.
inline constexpr std::uint32_t kWaveOutFeederPeriodMs = 20;
inline constexpr std::uint32_t kWaveOutAnswerMs = 2 * kWaveOutFeederPeriodMs;

// What the driver keeps with its device in a format (frame size, rate).
// Headers hold whole kernel granules of 8 bytes. The write-ahead is a
// minimum: the device is kept at least a header and the feeder's answer
// ahead, or a header coming back would leave it nothing to play while the
// feeder wakes (a write-ahead of 0 would never play at all). The feeder is
// woken when a header comes back and leaves the device at most the wake
// mark: half the lead, but never less than a header and the answer, so
// that even the last header back before it still leaves the answer. A
// feeder not woken so (the device's notices held up on a busy machine)
// wakes on its own when the device is down to the answer.
struct WaveOutLead {
  std::uint32_t framesPerHeader;
  std::uint64_t leadFrames;
  std::uint64_t wakeMarkFrames;
  std::uint64_t answerFrames;
};
WaveOutLead LeadFor(const WaveOutFeeding& feeding, std::uint32_t frameBytes, std::uint32_t rate);

struct WaveOutDeviceSettings {
  bool supported = true;
  WaveOutFeeding feeding;
};
// Reads the settings of the device by its name and driver version.
WaveOutDeviceSettings ReadWaveOutDeviceSettings(const char* deviceName, std::uint32_t driverVersion);

}  // namespace vorlak::audio::drivers
