/*
 * Builds the tables that scale sound samples in software. Each table multiplies by the volume's
 * magnitude over 256. The curve maps a movie volume to a logarithmic output volume and is computed
 * once, on first use.
 */
#include "core/sound/volume_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace movielib::core::sound {
namespace {

// The volume is clamped, then its magnitude taken, so -300 becomes -256 and then 256.
std::int32_t Magnitude(std::int32_t volume) { return std::abs(std::clamp(volume, -256, 256)); }

}  // namespace

VolumeTable BuildVolumeTable8(std::int32_t volume) {
  VolumeTable table;
  table.bits = 8;
  table.table8.assign(256, 0);
  const std::int32_t v = Magnitude(volume);
  // A silent table is all zeros, even at the midpoint 128.
  if (v == 0) return table;
  // Entries mirror about 127.5: 128 + i gets 128 + i x v / 256, and 127 - i gets 255 minus that.
  // At v = 128 and i = 72, entry 200 becomes 164.
  for (std::int32_t i = 0; i < 128; ++i) {
    const auto up = static_cast<std::uint8_t>(128 + ((i * v) >> 8));
    table.table8[static_cast<std::size_t>(128 + i)] = up;
    table.table8[static_cast<std::size_t>(127 - i)] = static_cast<std::uint8_t>(255 - up);
  }
  return table;
}

VolumeTable BuildVolumeTable16(std::int32_t volume) {
  VolumeTable table;
  table.bits = 16;
  table.table16.resize(kVolumeTable16Entries);
  const std::int32_t v = Magnitude(volume);
  for (std::size_t k = 0; k < kVolumeTable16Entries; ++k)
    table.table16[k] = static_cast<std::uint16_t>((static_cast<std::int32_t>(k) * v) >> 8);
  return table;
}

const std::array<std::uint16_t, 256>& VolumeCurve() {
  static const std::array<std::uint16_t, 256> curve = [] {
    std::array<std::uint16_t, 256> values{};
    for (std::size_t v = 0; v < values.size(); ++v)
      values[v] = static_cast<std::uint16_t>(std::floor(65535.0 * std::log2(static_cast<double>(v) + 1.0) / 8.0));
    return values;
  }();
  return curve;
}

}  // namespace movielib::core::sound
