// Opening, closing and setting the volume of a sound medium's output: the
// format is the first of twelve candidates (the medium's own shape, then
// 8-bit, 22,050 or 11,025 Hz, mono) that a free port accepts, at the rate
// the device runs at; the rate converter makes up any difference from the
// medium's own rate.
#pragma once

#include <array>
#include <cstdint>

#include "sound/sound_output_settings.h"
#include "win/winmm.h"

namespace cincore {

class SoundMedia;

// The output formats tried, in order: bit 0x1 mono, 0x2 8-bit, 0xC the rate
// (0 the medium's own, 0x8 22,050 Hz, 0x4 and 0xC 11,025 Hz).
inline constexpr std::array<std::uint32_t, 12> kSoundFormatCandidates{0x0, 0x2, 0x8, 0xA, 0xC, 0xE,
                                                                      0x1, 0x3, 0x9, 0xB, 0xD, 0xF};

struct DeviceRate {
  std::uint32_t opened = 0;    // the rate the device is opened at, Hz
  std::uint32_t trueRate = 0;  // the rate it really plays at, 16.16
};

// The device rate for a format of `candidateRate` Hz on a port whose caps
// report that manufacturer and product.
DeviceRate ChooseSoundDeviceRate(const SoundPortSettings& port, WORD manufacturer, WORD product,
                                 std::uint32_t candidateRate);

// 8.24 output frames per source frame.
std::uint32_t DeviceRatio(std::uint32_t trueRate, std::uint32_t sampleRateFixed);

// true when an output opened (and the medium's format, ratio and volume
// set for it).
bool OpenSoundOutput(SoundMedia& medium);
// Gives the port back (when one is held) and frees the pooled blocks.
void CloseSoundOutput(SoundMedia& medium);
// Stores the volume (-256..256) and applies it: on the port, scaling the
// port's volume as it was at the open, or through a software volume table.
void SetSoundOutputVolume(SoundMedia& medium, std::int32_t volume);

// The output's completion callback: each returned buffer lowers the
// medium's count of queued buffers.
void SoundDoneCallback(HWAVEOUT waveOut, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

}  // namespace cincore
