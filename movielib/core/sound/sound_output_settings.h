// The library-wide sound output settings: how many output ports the
// machine has (at most four, shared by every movie of the process, one
// sound medium at a time on each) and what section "Sound 32" of CVW.INI
// says of each, read once when the library is first used.
#pragma once

#include <array>
#include <cstdint>

namespace cincore {

inline constexpr std::uint32_t kMaxSoundPorts = 4;

struct SoundPortSettings {
  std::uint32_t resetHook = 0;      // "ResetPort": stored; its hook does nothing
  std::uint32_t requestedRate = 0;  // the rate the port is opened at when forced
  std::uint32_t actualRate = 0;     // the rate it then really plays at
  bool noHardwareVolume = false;    // "VolControl": volume goes into the samples
  bool forcedRate = false;
  std::uint32_t rateAlgorithm = 0;  // 2: fixed divisors for clock-derived rates
  std::uint32_t sampleBits = 16;    // "ChannelControl": 8 takes only 8-bit formats
  bool inUse = false;
  bool monoOnly = false;  // "ForceMono"
};

struct SoundOutputSettings {
  std::uint32_t portCount = 0;  // 0: no sound output at all
  std::array<SoundPortSettings, kMaxSoundPorts> ports{};
};

SoundOutputSettings& SoundOutput();

// Counts the ports and reads the settings; never fails.
bool StartSoundOutput();

// The two forms of values the keys hold: the leading decimal digits of a
// text (0 without any), and "0x" followed by hexadecimal digits, whose value
// (growing until 4095) is kept when its low four bits are 6, else 0.
std::uint32_t LeadingDecimal(const char* text);
std::uint32_t ResetPortValue(const char* text);

}  // namespace cincore
