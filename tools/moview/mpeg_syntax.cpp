/*
 * Puts down the shared MPEG-1 system-stream fields: four-byte start codes, 33-bit clocks split
 * around marker bits, pack headers with a clock reference and a 22-bit mux rate, and the system
 * header listing each present stream with its buffer bound.
 */
#include "mpeg_syntax.h"

namespace moview {
namespace {

constexpr std::uint64_t kClockMask = (std::uint64_t{1} << 33) - 1;

}  // namespace

void PutStartCode(ByteWriter& out, std::uint8_t code) {
  out.U8(0);
  out.U8(0);
  out.U8(1);
  out.U8(code);
}

void PutClock(ByteWriter& out, std::uint8_t prefix, std::uint64_t clock) {
  clock &= kClockMask;
  // Bits 32..30 sit over a marker bit under the prefix, then 15 and 15 bits each end in a marker.
  // For example, clock 2^32 + 5 with prefix 2 gives a first byte of 0x29 and a last byte of 0x0B.
  out.U8(static_cast<std::uint8_t>(prefix << 4 | (clock >> 29 & 0x0E) | 1));
  out.U8(static_cast<std::uint8_t>(clock >> 22));
  out.U8(static_cast<std::uint8_t>((clock >> 14 & 0xFE) | 1));
  out.U8(static_cast<std::uint8_t>(clock >> 7));
  out.U8(static_cast<std::uint8_t>((clock << 1 & 0xFE) | 1));
}

void PutPack(ByteWriter& out, std::uint64_t clock, std::uint32_t muxRate) {
  PutStartCode(out, 0xBA);
  PutClock(out, 0x2, clock);
  // The mux rate's 22 bits split 7, 8 and 7, between a leading and a trailing marker bit.
  out.U8(static_cast<std::uint8_t>(0x80 | (muxRate >> 15 & 0x7F)));
  out.U8(static_cast<std::uint8_t>(muxRate >> 7));
  out.U8(static_cast<std::uint8_t>((muxRate << 1 & 0xFE) | 1));
}

void PutSystemHeader(ByteWriter& out, std::uint32_t rateBound, bool audio, bool video) {
  const std::uint8_t streams = (video ? 1 : 0) + (audio ? 1 : 0);
  PutStartCode(out, 0xBB);
  // The header length counts the six fixed bytes after it plus three per stream entry.
  out.U16(static_cast<std::uint16_t>(6 + 3 * streams));
  rateBound &= 0x3FFFFF;
  out.U8(static_cast<std::uint8_t>(0x80 | (rateBound >> 15 & 0x7F)));
  out.U8(static_cast<std::uint8_t>(rateBound >> 7));
  out.U8(static_cast<std::uint8_t>((rateBound << 1 & 0xFE) | 1));
  out.U8(static_cast<std::uint8_t>((audio ? 1 : 0) << 2 | 0x0));  // audio bound, not fixed, not constrained
  out.U8(static_cast<std::uint8_t>(0xC0 | 0x20 | (video ? 1 : 0)));  // audio and video locked, video bound
  out.U8(0xFF);
  if (audio) {
    out.U8(kMpegAudioStream);
    out.U16(0xC000 | 32);  // buffer bound 32 x 128 bytes
  }
  if (video) {
    out.U8(kMpegVideoStream);
    out.U16(0xE000 | 46);  // buffer bound 46 x 1024 bytes
  }
}

}  // namespace moview
