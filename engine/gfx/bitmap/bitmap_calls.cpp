// gfxDecodeBitmap: a bitmap held in a memory handle made drawable in place
// (LZ expanded, 16-bit pixels in processor order), the handle number kept;
// a record whose rows would run past its block is refused.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <span>

#include "gfx/bitmap/bitmap_codec_call.h"
#include "gfx/bitmap/bitmap_decode.h"
#include "gfx/bitmap/bitmap_format.h"
#include "gfx/bitmap/bitmap_lz.h"
#include "gfx/gfx_state.h"
#include "mem/locked_handle.h"
#include "mem/mem.h"

namespace vorlak::gfx {
namespace {

using mem::LockedHandle;
using platform::LoadBigEndianU32;

void StoreU16(std::uint8_t* at, std::uint16_t value) { platform::StoreField(at, value, 2); }
void Swap16(std::uint8_t* at) { std::swap(at[0], at[1]); }

// A handle of our own, freed unless handed over.
class OwnedHandle {
 public:
  explicit OwnedHandle(std::uint32_t size) : handle_(memAllocHandle(size)) {}
  ~OwnedHandle() {
    if (handle_ != 0) memFreeHandle(handle_);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  MemHandle get() const { return handle_; }

 private:
  MemHandle handle_;
};

// A drawable record whose rows lie within its block: drawing is handed a
// pointer without a size and walks the rows the header describes.
bool RowsWithinRecord(std::span<const std::uint8_t> record) {
  if (record.size() < kBitmapHeaderSize) return false;
  const BitmapHeader header{BitmapLoadU16(&record[0]), BitmapLoadU16(&record[2]),
                            static_cast<std::int16_t>(BitmapLoadU16(&record[4])), BitmapLoadU16(&record[6])};
  return BitmapDataLength(header, record.data() + kBitmapHeaderSize, record.size() - kBitmapHeaderSize).has_value();
}

// Expands an LZ body into a new block and exchanges it with the caller's;
// a damaged stream leaves the caller's handle as it was.
GfxErr ExpandInPlace(MemHandle handle, std::size_t recordSize, std::uint16_t flags) {
  LockedHandle lock(handle);
  if (lock.data() == nullptr) return memGetError();
  const std::span<const std::uint8_t> record(lock.data(), recordSize);
  if (record.size() < kBitmapLzStreamOffset) return kGfxErrBadBitmap;
  const std::uint32_t size = LoadBigEndianU32(record.data() + 8);
  const std::uint16_t dictionary = BitmapLoadU16(record.data() + 16);
  unsigned bits = kBitmapLzMinBits;
  while (bits <= kBitmapLzMaxBits && (1u << bits) != dictionary) ++bits;
  if (bits > kBitmapLzMaxBits) return kGfxErrBadBitmap;
  const std::size_t streamAt =
      (flags & kBitmapCompressionMask) == kBitmapLz ? kBitmapLzStreamOffset : kBitmapLzLongStreamOffset;
  if (record.size() < streamAt || size > kBitmapMaxDecodedBytes) return kGfxErrBadBitmap;

  OwnedHandle expanded(size + kBitmapHeaderSize);
  if (expanded.get() == 0) return memGetError();
  auto* out = static_cast<std::uint8_t*>(memGetPointer(expanded.get()));
  std::memcpy(out, record.data(), kBitmapHeaderSize);
  StoreU16(out + 6, flags & ~kBitmapCompressionMask);
  if (!BitmapLzExpand(record.subspan(streamAt), bits, {out + kBitmapHeaderSize, size})) return kGfxErrBadBitmap;
  if (!RowsWithinRecord({out, kBitmapHeaderSize + std::size_t{size}})) return kGfxErrBadBitmap;
  lock.Release();
  return memSwapHandles(handle, expanded.get());
}

// Decodes a codec-coded body through the codec answering its tag into a
// new block and exchanges it with the caller's; a failure leaves the
// caller's handle as it was.
GfxErr DecodeThroughCodec(MemHandle handle, std::size_t recordSize) {
  LockedHandle lock(handle);
  if (lock.data() == nullptr) return memGetError();
  CodecBody body;
  if (const GfxErr err = ReadCodecBody({lock.data(), recordSize}, body)) return err;
  const CodecRecord* codec = FindCodec(body.tag);
  if (codec == nullptr) return kGfxErrUnknownCodec;

  OwnedHandle decoded(body.decodedSize + kBitmapHeaderSize);
  if (decoded.get() == 0) return memGetError();
  LockedHandle output(decoded.get());
  if (output.data() == nullptr) return memGetError();
  std::uint8_t* out = output.data();
  std::memcpy(out, lock.data(), kBitmapHeaderSize);
  std::uint16_t flags = body.header.flags & ~kBitmapCompressionMask;
  // Codecs deliver 16-bit plain rows in processor order.
  if (body.header.Format() == kBitmapFormat16 && body.header.RowCoding() == kBitmapRowsPlain)
    flags |= kBitmapProcessorOrder16;
  StoreU16(out + 6, flags);
  if (const GfxErr err = RunCodec(codec->decode, codec->info.userValue, body, {out + kBitmapHeaderSize, body.decodedSize}))
    return err;
  if (!RowsWithinRecord({out, kBitmapHeaderSize + std::size_t{body.decodedSize}})) return kGfxErrBadBitmap;
  output.Release();
  lock.Release();
  return memSwapHandles(handle, decoded.get());
}

// 16-bit run-length rows: the pixel words of every run swapped, the run
// headers left big-endian. Walks no further than the block.
void SwapRle16Pixels(std::span<std::uint8_t> data, std::uint16_t height) {
  std::size_t at = 0;
  for (std::size_t row = 0; row < height;) {
    if (at + 4 > data.size()) return;
    const std::uint16_t words = BitmapLoadU16(&data[at]);
    const std::uint16_t skip = BitmapLoadU16(&data[at + 2]);
    at += 4;
    if (words == 0) {
      row += std::size_t{skip} + 1;
      continue;
    }
    const std::size_t end = std::min(data.size(), at + std::size_t{words} * 4);
    while (at + 4 <= end) {
      const std::uint16_t run = BitmapLoadU16(&data[at]);
      at += 4;
      const std::size_t length = run & ~kBitmapRle16Fill;
      const std::size_t pixels = (run & kBitmapRle16Fill) ? 2 : length;
      for (std::size_t i = 0; i < pixels && at + 2 <= end; ++i, at += 2) Swap16(&data[at]);
      if (!(run & kBitmapRle16Fill) && length % 2 != 0) at += 2;  // padding to 4 bytes
    }
    at = end;
    ++row;
  }
}

// 16-bit pixels into processor order, once.
void ToProcessorOrder(std::span<std::uint8_t> record) {
  std::uint16_t flags = BitmapLoadU16(&record[6]);
  if ((flags & kBitmapFormatMask) != kBitmapFormat16 || (flags & kBitmapProcessorOrder16)) return;
  const std::uint16_t height = BitmapLoadU16(&record[2]);
  std::span<std::uint8_t> data = record.subspan(kBitmapHeaderSize);
  if (flags & kBitmapHasColorTable) {
    if (data.size() < 2) return;
    const std::size_t table = BitmapLoadU16(data.data());
    if (table > data.size()) return;
    data = data.subspan(table);
  }
  switch (flags & kBitmapRowCodingMask) {
    case kBitmapRowsPlain: {
      const auto rowBytes = static_cast<std::int16_t>(BitmapLoadU16(&record[4]));
      const std::size_t bytes = std::min(data.size(), std::size_t{height} * static_cast<std::size_t>(std::abs(rowBytes)));
      for (std::size_t at = 0; at + 2 <= bytes; at += 2) Swap16(&data[at]);
      break;
    }
    case kBitmapRowsRle16:
      SwapRle16Pixels(data, height);
      break;
    default:
      break;
  }
  StoreU16(&record[6], flags | kBitmapProcessorOrder16);
}

}  // namespace
}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxErr gfxDecodeBitmap(MemHandle handle) {
  auto* block = static_cast<std::uint8_t*>(memGetPointer(handle));
  if (block == nullptr) return SetError(memGetError());
  const std::int32_t size = memGetHandleSize(handle);
  if (size < static_cast<std::int32_t>(kBitmapHeaderSize)) return SetError(kGfxErrBadBitmap);
  std::span<const std::uint8_t> record(block, static_cast<std::size_t>(size));
  const std::uint16_t flags = BitmapLoadU16(block + 6);
  switch (flags & kBitmapCompressionMask) {
    case kBitmapUncompressed:
      if (!RowsWithinRecord(record)) return SetError(kGfxErrBadBitmap);
      break;
    case kBitmapLz:
    case kBitmapLzLong:
      if (const GfxErr err = ExpandInPlace(handle, record.size(), flags)) return SetError(err);
      break;
    case kBitmapExternalCodec:
      if (const GfxErr err = DecodeThroughCodec(handle, record.size())) return SetError(err);
      break;
    default:
      return SetError(kGfxErrBadBitmap);
  }
  block = static_cast<std::uint8_t*>(memGetPointer(handle));
  ToProcessorOrder({block, static_cast<std::size_t>(memGetHandleSize(handle))});
  return SetError(0);
}
