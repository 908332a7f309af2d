/*
 * Reads section "Sound 32" of CVW.INI in two passes: the unsuffixed keys first, which become the
 * fallbacks, then each port's keys with its digit appended. The ports counted are the wave output
 * devices, capped at kMaxSoundPorts. Everything is built in a local copy and assigned to the
 * SoundOutput() singleton in one step at the end.
 */
#include "sound/sound_output_settings.h"

#include <algorithm>
#include <string>

#include "win/kernel.h"
#include "sound/wave_out.h"
#include "win/winmm.h"

namespace cincore {
namespace {

constexpr const char* kSection = "Sound 32";
constexpr const char* kFile = "CVW.INI";

// One pass over the keys, with the port digit appended (or none).
struct SoundKeys {
  std::uint32_t requestedRate = 0;
  std::uint32_t actualRate = 0;
  std::uint32_t volControl = 0;
  std::uint32_t channelControl = 16;
  std::uint32_t rateAlgorithm = 0;
  std::uint32_t forceMono = 0;
  std::uint32_t resetPort = 0;
};

std::string Key(const char* name, const std::string& suffix) { return std::string(name) + suffix; }

// Rates are read as text and keep only their leading digits, so "11025Hz" gives 11025; a missing
// key gives 0.
std::uint32_t DecimalKey(const char* name, const std::string& suffix) {
  char value[12] = {};
  GetPrivateProfileStringA(kSection, Key(name, suffix).c_str(), "", value, sizeof value, kFile);
  return LeadingDecimal(value);
}

std::uint32_t IntegerKey(const char* name, const std::string& suffix, std::uint32_t fallback) {
  return GetPrivateProfileIntA(kSection, Key(name, suffix).c_str(), static_cast<INT>(fallback), kFile);
}

// The two rates take no fallback here and stay 0 when missing; StartSoundOutput merges them. The
// "0x00" default parses to 0, because its low four bits are not 6.
SoundKeys ReadKeys(const std::string& suffix, const SoundKeys& defaults) {
  SoundKeys keys;
  keys.requestedRate = DecimalKey("RequestedRate", suffix);
  keys.actualRate = DecimalKey("ActualRate", suffix);
  keys.volControl = IntegerKey("VolControl", suffix, defaults.volControl);
  keys.channelControl = IntegerKey("ChannelControl", suffix, defaults.channelControl);
  keys.rateAlgorithm = IntegerKey("RateAlgorithm", suffix, defaults.rateAlgorithm);
  keys.forceMono = IntegerKey("ForceMono", suffix, defaults.forceMono);
  char reset[16] = {};
  GetPrivateProfileStringA(kSection, Key("ResetPort", suffix).c_str(), "0x00", reset, sizeof reset, kFile);
  keys.resetPort = ResetPortValue(reset);
  return keys;
}

}  // namespace

SoundOutputSettings& SoundOutput() {
  static SoundOutputSettings settings;
  return settings;
}

std::uint32_t LeadingDecimal(const char* text) {
  std::uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<std::uint32_t>(*text - '0');
  return value;
}

// Trace of "0x1006": the value goes 1, 0x10, 0x100, then 0x1006 (4102), and the loop stops once it
// reaches 4095. Its low four bits are 6, so it keeps 0x006. "0x10006" stops at 0x1000, whose low
// bits are 0, so it gives 0.
std::uint32_t ResetPortValue(const char* text) {
  if (text[0] != '0' || text[1] != 'x') return 0;
  std::uint32_t value = 0;
  for (const char* at = text + 2; value < 4095; ++at) {
    const char c = *at;
    std::uint32_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
    else break;
    value = value * 16 + digit;
  }
  return (value & 0xF) == 6 ? value & 0xFFF : 0;
}

bool StartSoundOutput() {
  SoundOutputSettings settings;
  settings.portCount = std::min<std::uint32_t>(WaveOutGetNumDevs(), kMaxSoundPorts);

  SoundKeys first = ReadKeys("", SoundKeys{});
  // Any other width falls back to 16; for example, 12 becomes 16.
  if (first.channelControl != 8 && first.channelControl != 16) first.channelControl = 16;
  // One rate alone serves as both.
  if ((first.requestedRate == 0) != (first.actualRate == 0)) {
    first.requestedRate = first.actualRate = std::max(first.requestedRate, first.actualRate);
  }
  SoundKeys defaults = first;
  // Ports inherit only the low 16 bits of the unsuffixed RateAlgorithm; a port's own key is kept
  // whole.
  defaults.rateAlgorithm &= 0xFFFF;

  for (std::uint32_t n = 0; n < settings.portCount; ++n) {
    SoundKeys keys = ReadKeys(std::to_string(n), defaults);
    SoundPortSettings& port = settings.ports[n];
    port.rateAlgorithm = keys.rateAlgorithm;
    port.sampleBits = keys.channelControl;
    port.monoOnly = keys.forceMono != 0;
    port.resetHook = keys.resetPort;
    // A nonzero unsuffixed VolControl wins even over a port key of 0.
    port.noHardwareVolume = first.volControl != 0 || keys.volControl != 0;
    // After the merge above, the unsuffixed rates are either both set or both 0.
    if (first.requestedRate != 0) {
      if (keys.requestedRate == 0) keys.requestedRate = first.requestedRate;
      if (keys.actualRate == 0) keys.actualRate = first.actualRate;
    }
    port.forcedRate = keys.requestedRate != 0 || keys.actualRate != 0;
    if (port.forcedRate) {
      port.requestedRate = keys.requestedRate != 0 ? keys.requestedRate : keys.actualRate;
      port.actualRate = keys.actualRate != 0 ? keys.actualRate : keys.requestedRate;
    }
  }
  // Assigning a fresh struct also clears every port's inUse flag.
  SoundOutput() = settings;
  return true;
}

}  // namespace cincore
