// tBMP bitmap records: header, colour table, LZ stream and run-length rows
// all come from the data and must be bounded. Records coded by an outside
// codec go through a stand-in codec that copies its data, so their body
// sizes are bounded too and their output decodes as a plain record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "gfx/bitmap/bitmap_codec_call.h"
#include "gfx/bitmap/bitmap_decode.h"
#include "gfx/bitmap/bitmap_format.h"

namespace {

// Records may ask for up to 64 MB of pixels; one that large takes the
// fuzzer a hundredth of a second to fill and little more to learn from.
// Bigger pictures add no new paths, so the fuzzer spends its time on
// records of a few hundred kilobytes at most.
constexpr std::size_t kMaxFuzzedPixelBytes = 256 * 1024;

bool TooLargeToFuzz(std::span<const std::uint8_t> record) {
  using namespace vorlak::gfx;
  if (record.size() < kBitmapHeaderSize) return false;
  const BitmapHeader header{BitmapLoadU16(record.data()), BitmapLoadU16(record.data() + 2),
                            static_cast<std::int16_t>(BitmapLoadU16(record.data() + 4)),
                            BitmapLoadU16(record.data() + 6)};
  // Run-length rows of any format decode into byte or word pixels.
  const std::size_t grid = std::size_t{header.width} * header.height * 3;
  if (grid > kMaxFuzzedPixelBytes) return true;
  // The decoded size an LZ or codec body announces (at offset 8 or 16).
  const std::size_t sizeAt = header.Compression() == kBitmapExternalCodec ? 16 : 8;
  if (header.Compression() == kBitmapUncompressed || record.size() < sizeAt + 4) return false;
  const std::size_t announced = std::size_t{BitmapLoadU16(record.data() + sizeAt)} << 16 |
                                BitmapLoadU16(record.data() + sizeAt + 2);
  return announced > kMaxFuzzedPixelBytes;
}

std::uint16_t CopyCodec(void* destination, std::uint32_t decodedSize, std::uint16_t, std::uint16_t, std::uint16_t,
                        std::int16_t, const void* data, std::uint32_t codedSize, std::uint32_t) {
  std::memcpy(destination, data, std::min(decodedSize, codedSize));
  return 0;
}

void CheckDecoded(std::span<const std::uint8_t> record) {
  using namespace vorlak::gfx;
  BitmapPixels pixels;
  if (DecodeBitmap(record, pixels) != 0) return;
  // A decoded bitmap always has its whole grid.
  if (pixels.pixels.size() != pixels.stride * pixels.height) __builtin_trap();
  if (!pixels.coverage.empty() && pixels.coverage.size() != std::size_t{pixels.width} * pixels.height)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlak::gfx;
  const std::span<const std::uint8_t> record(data, size);
  if (TooLargeToFuzz(record)) return 0;
  CodecBody body;
  if (ReadCodecBody(record, body) != 0) {
    CheckDecoded(record);
    return 0;
  }
  if (body.data.data() + body.data.size() > data + size) __builtin_trap();
  std::vector<std::uint8_t> decoded(kBitmapHeaderSize + body.decodedSize);
  std::memcpy(decoded.data(), data, kBitmapHeaderSize);
  decoded[6] &= static_cast<std::uint8_t>(~(kBitmapCompressionMask >> 8));
  if (RunCodec(CopyCodec, 0, body, std::span<std::uint8_t>(decoded).subspan(kBitmapHeaderSize)) != 0) return 0;
  CheckDecoded(decoded);
  return 0;
}
