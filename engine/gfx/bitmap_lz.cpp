/*
 * Expands the compressed stream into exactly out.size() bytes. Every output byte also goes into a
 * ring of 2^bits bytes that starts zeroed, so a reference may copy bytes never written. Each flag
 * byte covers up to eight items, lowest bit first: a set bit is one literal byte and a clear bit
 * is a two-byte reference.
 */
#include "gfx/bitmap_lz.h"

#include <array>
#include <cstddef>

#include "common/big_endian.h"
#include "gfx/bitmap_format.h"

namespace vorlak::gfx {

bool BitmapLzExpand(std::span<const std::uint8_t> stream, unsigned bits, std::span<std::uint8_t> out) {
  if (bits < kBitmapLzMinBits || bits > kBitmapLzMaxBits) return false;
  const unsigned mask = (1u << bits) - 1;
  // Sized for the largest ring, so any accepted bits fits. Only the low 2^bits entries are used.
  std::array<std::uint8_t, 1u << kBitmapLzMaxBits> ring{};
  unsigned write = BitmapLzStartPosition(bits);
  BigEndianReader in(stream);
  std::size_t produced = 0;
  auto emit = [&](std::uint8_t byte) {
    out[produced++] = byte;
    ring[write] = byte;
    write = (write + 1) & mask;
  };
  // Stops once out is full, even in the middle of a group or a reference, and ignores any stream
  // bytes left over. A read past the end fails the call, leaving out partly written.
  while (produced < out.size()) {
    const std::uint8_t flags = in.U8();
    if (in.Failed()) return false;
    for (int item = 0; item < 8 && produced < out.size(); ++item) {
      if (flags >> item & 1) {
        const std::uint8_t literal = in.U8();
        if (in.Failed()) return false;
        emit(literal);
        continue;
      }
      const std::uint16_t reference = in.U16();
      if (in.Failed()) return false;
      // The low bits are the ring position and the high bits are the length minus 3. For example,
      // with bits 12, 0xFFEE gives position 4078 and 18 bytes.
      unsigned read = reference & mask;
      // The copy goes one byte at a time, so a source that overlaps the write position repeats
      // bytes this same reference just emitted.
      for (unsigned length = (reference >> bits) + 3u; length > 0 && produced < out.size(); --length) {
        emit(ring[read]);
        read = (read + 1) & mask;
      }
    }
  }
  return true;
}

}  // namespace vorlak::gfx
