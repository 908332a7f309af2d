/*
 * Converts rendered text rows at 1, 2, 4, 8, 16 or 32 bits a pixel into packed 24-bit rows. The
 * source and destination row strides both come from SourceRowBytes, so the padding of each row is
 * skipped rather than read as pixels. The 8-, 4- and 2-bit depths go through ConvertIndexed with
 * their bit width. The other depths have their own loops. Conversions that take a lookup check its
 * length first and write nothing when it is too short.
 */
#include "imaging/text_rows.h"

#include <cstring>

#include "imaging/pixel_rows.h"

namespace movielib::imaging {
namespace {

// Writes the low three bytes of `value`, lowest first; the top byte is never stored.
void Store24(std::uint8_t* d, std::uint32_t value) {
  d[0] = static_cast<std::uint8_t>(value);
  d[1] = static_cast<std::uint8_t>(value >> 8);
  d[2] = static_cast<std::uint8_t>(value >> 16);
}

// Indexed depths share one loop: pixel x of a row is the `bits`-wide field
// counted from the most significant end of its byte.
void ConvertIndexed(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height,
                    std::span<const std::uint32_t> lookup, int bits) {
  // For 4 bits the lookup needs 16 entries; with 15 the whole call writes nothing.
  if (lookup.size() < (std::size_t{1} << bits)) return;
  const std::size_t sourceRow = SourceRowBytes(bits, width);
  const std::size_t destRow = SourceRowBytes(24, width);
  const unsigned perByte = 8u / static_cast<unsigned>(bits);
  const unsigned mask = (1u << bits) - 1u;
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* s = source + y * sourceRow;
    std::uint8_t* d = dest + y * destRow;
    for (std::size_t x = 0; x < width; ++x, d += 3) {
      // For 2 bits, 4 pixels share a byte. Pixel 5 reads byte 1 with shift 8 - 2 x (1 + 1) = 4,
      // taking bits 5 and 4 of that byte.
      const unsigned shift = 8u - static_cast<unsigned>(bits) * (1u + static_cast<unsigned>(x % perByte));
      Store24(d, lookup[(s[x / perByte] >> shift) & mask]);
    }
  }
}

}  // namespace

void ConvertRows32To24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height) {
  const std::size_t sourceRow = SourceRowBytes(32, width);
  const std::size_t destRow = SourceRowBytes(24, width);
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* s = source + y * sourceRow;
    std::uint8_t* d = dest + y * destRow;
    // Bytes 1 to 3 of each 4-byte pixel are copied in order, and byte 0 is dropped.
    for (std::size_t x = 0; x < width; ++x, s += 4, d += 3) std::memcpy(d, s + 1, 3);
  }
}

void ConvertRows16To24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height,
                       std::span<const std::uint16_t> lookup) {
  if (lookup.size() < 512) return;
  const std::size_t sourceRow = SourceRowBytes(16, width);
  const std::size_t destRow = SourceRowBytes(24, width);
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* s = source + y * sourceRow;
    std::uint8_t* d = dest + y * destRow;
    for (std::size_t x = 0; x < width; ++x, s += 2, d += 3) {
      // Each source byte indexes its own half of the lookup, so the 16-bit pixel is never
      // assembled.
      const unsigned first = lookup[s[0]];
      const unsigned second = lookup[256u + s[1]];
      d[0] = static_cast<std::uint8_t>(second);
      // The middle byte ORs the high bytes of both entries. A component whose bits straddle the
      // two source bytes gets each byte's share this way.
      d[1] = static_cast<std::uint8_t>((first | second) >> 8);
      d[2] = static_cast<std::uint8_t>(first);
    }
  }
}

void ConvertRows8To24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height,
                      std::span<const std::uint32_t> lookup) {
  ConvertIndexed(source, dest, width, height, lookup, 8);
}

void ConvertRows4To24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height,
                      std::span<const std::uint32_t> lookup) {
  ConvertIndexed(source, dest, width, height, lookup, 4);
}

void ConvertRows2To24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height,
                      std::span<const std::uint32_t> lookup) {
  ConvertIndexed(source, dest, width, height, lookup, 2);
}

void ConvertRows1To24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height) {
  const std::size_t sourceRow = SourceRowBytes(1, width);
  const std::size_t destRow = SourceRowBytes(24, width);
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* s = source + y * sourceRow;
    std::uint8_t* d = dest + y * destRow;
    for (std::size_t x = 0; x < width; ++x, d += 3) {
      // Bit x is counted from the most significant end of byte x / 8, so x = 9 is bit 6 of byte 1.
      const bool set = (s[x / 8] >> (7 - x % 8)) & 1u;
      std::memset(d, set ? 0x00 : 0xFF, 3);
    }
  }
}

}  // namespace movielib::imaging
