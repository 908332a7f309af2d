/*
 * Opens a wave output for a sound medium, sets its volume, and closes it again. OpenSoundOutput
 * tries each entry of kSoundFormatCandidates against each port, in that order, and keeps the first
 * open that succeeds. For each attempt, ChooseSoundDeviceRate picks the rate the device is opened
 * at and its true 16.16 rate, and DeviceRatio turns that rate into the medium's 8.24 step. The
 * shared per-port inUse flags are set at open and cleared at close. SoundDoneCallback gets the
 * medium pointer given at open and counts finished buffers down in queuedCount.
 */
#include "sound/sound_output.h"

#include <algorithm>
#include <cstdlib>

#include "core/sound/volume_tables.h"
#include "sound/sound_media.h"
#include "sound/wave_out.h"

namespace cincore {
namespace {

namespace snd = movielib::core::sound;

// The port's rateAlgorithm value that forces the divisor to 46 or 90 and closes handles left by a
// failed open.
constexpr std::uint32_t kRateAlgorithmFixedDivisors = 2;

// Devices that derive their rate from a fixed clock by an integer divisor,
// known by manufacturer and product: the clock, and the candidate rate some
// of them always take instead.
struct FixedClock {
  std::uint32_t clock = 0;
  std::uint32_t replacedRate = 0;  // 0: the candidate's own
};

// Manufacturer and product IDs map to a fixed clock; an unlisted pair returns clock 0, which means
// "not a fixed-clock device". Manufacturer 2 is the one case matched by exclusion: every product
// but 104.
FixedClock FixedClockOf(WORD manufacturer, WORD product) {
  switch (manufacturer) {
    case 1:
      if (product == 6 || product == 33) return {1000000};
      break;
    case 2:
      if (product != 104) return {1000000};
      break;
    case 3:
      if (product == 33) return {1000000};
      if (product == 20) return {1193180};
      if (product == 65) return {1000000, 11025};
      break;
    case 27:
      return {1000000};
    default:
      break;
  }
  return {};
}

// Clamps to 0xFFFF Hz before shifting, so the 16.16 result cannot overflow 32 bits.
std::uint32_t ToFixed(std::uint32_t hertz) { return std::min<std::uint32_t>(hertz, 0xFFFF) << 16; }

// Bit 0x1 of the candidate forces mono and bit 0x2 forces 8 bits. An 8-bit port 0 forces 8 bits
// for every port. nBlockAlign is the number of bytes per frame.
WAVEFORMATEX FormatFor(const SoundMedia& medium, std::uint32_t candidate) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = (candidate & 0x1) != 0 ? 1 : medium.channels;
  if ((candidate & 0x2) != 0 || SoundOutput().ports[0].sampleBits == 8) {
    format.wBitsPerSample = 8;
    format.nBlockAlign = format.nChannels;
  } else {
    format.wBitsPerSample = medium.sampleBits;
    format.nBlockAlign = static_cast<WORD>(medium.sampleBits / 8 * format.nChannels);
  }
  return format;
}

// Bits 0x4 and 0x8 pick the rate: neither gives the medium's own rate, 0x8 alone gives 22050, and
// 0x4 with or without 0x8 gives 11025.
std::uint32_t CandidateRate(const SoundMedia& medium, std::uint32_t candidate) {
  switch (candidate & 0xC) {
    case 0x0:
      return static_cast<std::uint32_t>(medium.sampleRate);
    case 0x8:
      return 22050;
    default:
      return 11025;
  }
}

// A port is refused while it is in use, when it is mono-only and the format has more channels, or
// when it is 8-bit and the format is not.
bool PortAccepts(const SoundPortSettings& port, const WAVEFORMATEX& format) {
  if (port.inUse) return false;
  if (port.monoOnly && format.nChannels != 1) return false;
  return port.sampleBits != 8 || format.wBitsPerSample == 8;
}

}  // namespace

DeviceRate ChooseSoundDeviceRate(const SoundPortSettings& port, WORD manufacturer, WORD product,
                                 std::uint32_t candidateRate) {
  // A forced port ignores the candidate: it opens at requestedRate, and the low 16 bits of
  // actualRate become the 16.16 true rate.
  if (port.forcedRate) return {port.requestedRate, ToFixed(port.actualRate & 0xFFFF)};
  if (const FixedClock fixed = FixedClockOf(manufacturer, product); fixed.clock != 0) {
    const std::uint32_t wanted =
        fixed.replacedRate != 0 ? fixed.replacedRate : std::max<std::uint32_t>(candidateRate, 1);
    // With clock 1000000 and candidate 22050, the divisor is 45, the opened rate is 22222 and the
    // true rate is (1000000<<16)/45. Under the fixed-divisor algorithm the divisor becomes 46
    // instead, giving 21739. The max with 1 on both wanted and divisor keeps the divisions
    // defined.
    std::uint32_t divisor = std::max<std::uint32_t>(fixed.clock / wanted, 1);
    if (port.rateAlgorithm == kRateAlgorithmFixedDivisors) divisor = divisor < 80 ? 46 : 90;
    const std::uint32_t opened = fixed.clock / divisor;
    const std::uint64_t trueRate = (std::uint64_t{fixed.clock} << 16) / divisor;
    return {opened, static_cast<std::uint32_t>(std::min<std::uint64_t>(trueRate, 0xFFFFFFFF))};
  }
  if (manufacturer == 34 && product == 1) return {44100, ToFixed(44100)};
  // The thresholds are the midpoints between the standard rates: 22050 opens as 22050, and 16000
  // opens as 11025.
  const std::uint32_t opened = candidateRate < 16537 ? 11025 : candidateRate < 33075 ? 22050 : 44100;
  return {opened, ToFixed(opened)};
}

// Both inputs are 16.16, so the quotient shifted by 24 is 8.24: equal rates give 0x1000000, which
// is 1.0. A zero sample rate also yields 1.0.
std::uint32_t DeviceRatio(std::uint32_t trueRate, std::uint32_t sampleRateFixed) {
  if (sampleRateFixed == 0) return 0x1000000;
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>((std::uint64_t{trueRate} << 24) / sampleRateFixed, 0xFFFFFFFF));
}

bool OpenSoundOutput(SoundMedia& medium) {
  SoundOutputSettings& settings = SoundOutput();
  // The IMA decoder restarts from its initial state for each new output.
  snd::ResetImaState(medium.imaState);
  for (const std::uint32_t candidate : kSoundFormatCandidates) {
    WAVEFORMATEX format = FormatFor(medium, candidate);
    const std::uint32_t rate = CandidateRate(medium, candidate);
    for (std::uint32_t port = 0; port < settings.portCount; ++port) {
      SoundPortSettings& portSettings = settings.ports[port];
      if (!PortAccepts(portSettings, format)) continue;
      WAVEOUTCAPSA caps{};
      WaveOutGetDevCaps(port, &caps, sizeof caps);
      const DeviceRate device = ChooseSoundDeviceRate(portSettings, caps.wMid, caps.wPid, rate);
      // Ratio and step are set on the medium before WaveOutOpen, since the medium is handed over
      // as the callback instance.
      medium.deviceRatio = DeviceRatio(device.trueRate, medium.sampleRateFixed);
      // step is the same ratio, capped to fit a signed 32-bit value.
      medium.step = static_cast<std::int32_t>(std::min<std::uint32_t>(medium.deviceRatio, 0x7FFFFFFF));
      format.nSamplesPerSec = device.opened;
      format.nAvgBytesPerSec = device.opened << (format.nBlockAlign / 2);
      HWAVEOUT opened = nullptr;
      const MMRESULT result = WaveOutOpen(&opened, port, &format, reinterpret_cast<DWORD_PTR>(&SoundDoneCallback),
                                          reinterpret_cast<DWORD_PTR>(&medium), CALLBACK_FUNCTION);
      if (result != MMSYSERR_NOERROR) {
        // Some drivers leave a handle behind on a failed open.
        if (portSettings.rateAlgorithm == kRateAlgorithmFixedDivisors && opened != nullptr) WaveOutClose(opened);
        continue;
      }
      portSettings.inUse = true;
      medium.waveOut = opened;
      medium.deviceId = port;
      medium.outBits = format.wBitsPerSample;
      medium.outChannels = format.nChannels;
      medium.hardwareVolume = !portSettings.noHardwareVolume && (caps.dwSupport & WAVECAPS_VOLUME) != 0;
      // The layer keeps a volume per open output rather than per device: the
      // output's own is the one scaled, and put back at the close.
      DWORD saved = 0;
      // When the current volume cannot be read, full volume on both channels is assumed.
      // CloseSoundOutput restores this value.
      medium.savedDeviceVolume = WaveOutGetVolume(opened, &saved) == MMSYSERR_NOERROR ? saved : 0xFFFFFFFF;
      // Must come after hardwareVolume and outBits are set, because the volume path branches on
      // them.
      SetSoundOutputVolume(medium, medium.volume);
      return true;
    }
  }
  medium.waveOut = nullptr;
  return false;
}

void CloseSoundOutput(SoundMedia& medium) {
  if (medium.waveOut != nullptr) {
    // The reset stops playback and returns the queued buffers before the close.
    WaveOutReset(medium.waveOut);
    if (medium.hardwareVolume) WaveOutSetVolume(medium.waveOut, medium.savedDeviceVolume);
    WaveOutClose(medium.waveOut);
    // The deviceId bound check keeps a stale or unset id from indexing past the port table.
    if (medium.deviceId < kMaxSoundPorts) SoundOutput().ports[medium.deviceId].inUse = false;
    medium.waveOut = nullptr;
    medium.queuedCount.store(-1);
    medium.ResetDecoder();
  }
  // Blocks are cleared even when no output was open.
  medium.blocks.Clear();
}

void SetSoundOutputVolume(SoundMedia& medium, std::int32_t volume) {
  // With hardware volume, 255 and 256 read the same curve entry, and a negative volume uses its
  // magnitude. In software, an outBits other than 8 or 16 leaves the table empty.
  volume = std::clamp(volume, -256, 256);
  medium.volume = static_cast<std::int16_t>(volume);
  if (!medium.hardwareVolume) {
    medium.volumeTable = {};
    if (medium.outBits == 8) medium.volumeTable = snd::BuildVolumeTable8(volume);
    else if (medium.outBits == 16) medium.volumeTable = snd::BuildVolumeTable16(volume);
    return;
  }
  if (medium.waveOut == nullptr) return;
  const std::uint32_t level = snd::VolumeCurve()[static_cast<std::size_t>(std::min(std::abs(volume), 255))];
  const auto scale = [level](std::uint32_t channel) {
    // Scales one 16-bit channel of the saved volume by level/65535, rounded to nearest. For
    // example, level 32768 and channel 0xFFFF give 32768.
    return static_cast<std::uint32_t>((std::uint64_t{level} * channel + 65535 / 2) / 65535);
  };
  const std::uint32_t left = scale(medium.savedDeviceVolume & 0xFFFF);
  const std::uint32_t right = scale(medium.savedDeviceVolume >> 16);
  WaveOutSetVolume(medium.waveOut, left | right << 16);
}

void SoundDoneCallback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
  // Only WOM_DONE with a medium pointer counts; each one marks a buffer as returned by the device.
  if (message != WOM_DONE || instance == 0) return;
  reinterpret_cast<SoundMedia*>(instance)->queuedCount.fetch_sub(1, std::memory_order_acq_rel);
}

}  // namespace cincore
