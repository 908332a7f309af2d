// Volume applied in software, for outputs whose own volume control is not
// used: a table per output sample size that maps a sample to its scaled
// value, and the curve that maps a movie volume to an output's volume.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace movielib::core::sound {

inline constexpr std::size_t kVolumeTable16Entries = 16384;

// Built for one volume and one output sample size. For 8-bit outputs the
// table maps unsigned samples; for 16-bit ones entry k is k scaled, k
// standing for a magnitude of 2k.
struct VolumeTable {
  std::uint16_t bits = 0;  // 8 or 16
  std::vector<std::uint8_t> table8;
  std::vector<std::uint16_t> table16;
};

// volume is clamped to -256..256 and its magnitude used; 0 gives all zeros.
VolumeTable BuildVolumeTable8(std::int32_t volume);
VolumeTable BuildVolumeTable16(std::int32_t volume);

// Movie volume 0..255 to an output channel volume 0..65535, growing with
// the logarithm of the volume: 65535 x log2(v + 1) / 8.
const std::array<std::uint16_t, 256>& VolumeCurve();

}  // namespace movielib::core::sound
