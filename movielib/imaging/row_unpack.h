// The picture interpreter's row unpackers: PackBits by bytes and by 16-bit
// words, and the merge of component planes into 32-bit pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace movielib::imaging {

struct UnpackResult {
  std::size_t consumed = 0;  // packed bytes read, control bytes included
  std::size_t written = 0;   // destination bytes written
};

// Expands one packed row: a control byte n of 0-127 copies the next n + 1
// units, 129-255 repeats the next unit 257 - n times, 128 is skipped. The
// packed bytes come from files, so neither side is trusted: expansion stops
// when the destination is full (a run is cut at its end), and a literal cut
// short by the end of the packed bytes copies only the bytes present.
// Destination bytes past those written may be overwritten (with packed
// bytes), never past the destination's end.
UnpackResult UnpackBits(std::span<const std::uint8_t> packed, std::span<std::uint8_t> dest);
// The same with 16-bit units; words follow their control byte unaligned.
UnpackResult UnpackBitsWords(std::span<const std::uint8_t> packed, std::span<std::uint8_t> dest);

inline constexpr std::uint16_t kThreeComponents = 1;
inline constexpr std::uint16_t kFourComponents = 0xFFFF;

// One row of component planes (rowBytes / 4 pixels) into 32-bit pixels that
// read alpha (or 0), red, green, blue in memory. Four components: planes 0-3
// give bytes 0-3. Three components: planes 0-2 give bytes 1-3 and byte 0
// comes from the area after the third plane, which the interpreter keeps
// zero; `planes` must hold four planes either way. Another mode, or planes
// or a destination shorter than rowBytes, writes nothing (false).
bool MergeComponentPlanes(std::span<const std::uint8_t> planes, std::span<std::uint8_t> dest, std::uint16_t rowBytes,
                          std::uint16_t componentMode);

}  // namespace movielib::imaging
