/*
 * Reads the codec fields of a coded bitmap record into a CodecBody, then runs a codec entry point
 * over that body. ReadCodecBody checks the fields and points into the caller's record without
 * copying it, so the body is valid only while that record is. RunCodec fills the output at most
 * twice to tell written pixels from untouched memory.
 */
#include "gfx/bitmap/bitmap_codec_call.h"

#include <algorithm>

#include "common/big_endian.h"
#include "gfx/bitmap/bitmap_decode.h"

namespace vorlak::gfx {
namespace {

bool AllBytesAre(std::span<const std::uint8_t> bytes, std::uint8_t value) {
  return std::all_of(bytes.begin(), bytes.end(), [value](std::uint8_t b) { return b == value; });
}

// Prefills out so that untouched bytes have a known value, then passes the header's size and
// format along with the coded bytes; only an answer of 0 counts as success.
bool Call(GfxXDecProc decode, std::uint32_t userValue, const CodecBody& body, std::span<std::uint8_t> out,
          std::uint8_t fill) {
  std::fill(out.begin(), out.end(), fill);
  const BitmapHeader& h = body.header;
  return decode(out.data(), body.decodedSize, h.width, h.height, static_cast<std::uint16_t>(BitmapBitsPerPixel(h.Format())),
                h.rowBytes, body.data.data(), static_cast<std::uint32_t>(body.data.size()), userValue) == 0;
}

}  // namespace

// The fields follow in big-endian order: the 8-byte header, the tag, decodedSize and then
// codedSize. A reader failure means the record ended inside them.
GfxErr ReadCodecBody(std::span<const std::uint8_t> record, CodecBody& out) {
  BigEndianReader in(record);
  out.header.width = in.U16();
  out.header.height = in.U16();
  out.header.rowBytes = in.I16();
  out.header.flags = in.U16();
  in.Skip(kBitmapCodecTagSize);
  out.decodedSize = in.U32();
  const std::uint32_t codedSize = in.U32();
  if (in.Failed() || out.header.Compression() != kBitmapExternalCodec) return kGfxErrBadBitmap;
  if (BitmapBitsPerPixel(out.header.Format()) == 0) return kGfxErrBadBitmap;
  if (codedSize > record.size() - kBitmapCodecDataOffset) return kGfxErrBadBitmap;
  if (out.decodedSize == 0 || out.decodedSize > kBitmapMaxDecodedBytes) return kGfxErrBadBitmap;
  out.tag = reinterpret_cast<const char*>(record.data() + kBitmapHeaderSize);
  out.data = record.subspan(kBitmapCodecDataOffset, codedSize);
  return 0;
}

GfxErr RunCodec(GfxXDecProc decode, std::uint32_t userValue, const CodecBody& body, std::span<std::uint8_t> out) {
  if (decode == nullptr || out.size() != body.decodedSize) return kGfxErrBadBitmap;
  // Whether the codec wrote anything shows against a known fill; output
  // that happens to equal the first fill is told apart by a second call
  // over another one.
  if (!Call(decode, userValue, body, out, 0x00)) return kGfxErrBadBitmap;
  if (!AllBytesAre(out, 0x00)) return 0;
  if (!Call(decode, userValue, body, out, 0xFF)) return kGfxErrBadBitmap;
  return AllBytesAre(out, 0xFF) ? kGfxErrBadBitmap : 0;
}

}  // namespace vorlak::gfx
