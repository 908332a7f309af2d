// Image descriptions and raw frames as movie files hand them to the
// decompressor. The first byte chooses: even, the rest is a stored image
// description made into a decompression session (no codec is installed, so
// every session is refused once its description is read); odd, the next
// eight bytes give the frame (layout, depth, width, height, and the band
// and columns asked for) and the rest is the sample, decoded into a buffer
// of exactly the size asked for.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/decompression_session.h"
#include "raw_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  if ((data[0] & 1) == 0) {
    std::vector<std::uint8_t> stored(rest.begin(), rest.end());  // exactly sized
    movielib::imaging::DisposeDecompressionSession(movielib::imaging::NewDecompressionSession(stored));
    return 0;
  }
  if (rest.size() < 8) return 0;
  using namespace raw_component;
  RawFrameFormat format;
  format.layout = (rest[0] & 1) != 0 ? RawLayout::kDib : RawLayout::kMovie;
  format.depth = StoredBitsOfDepth(rest[1]);
  format.width = rest[2] % 64;
  format.height = rest[3] % 64;
  const std::uint32_t first = rest[4] % 70;
  const std::uint32_t last = rest[5] % 70;
  const std::uint32_t left = rest[6] % 70;
  const std::uint32_t right = rest[7] % 70;
  const std::span<const std::uint8_t> sample = rest.subspan(8);
  const std::vector<std::uint8_t> copy(sample.begin(), sample.end());
  const std::size_t rowBytes = DecodedRowBytes(format.depth, right > left ? right - left : 0);
  std::vector<std::uint8_t> image(rowBytes * (last > first ? last - first : 0));
  DecodeRawRows(format, copy, first, last, left, right, image.data(), rowBytes);
  return 0;
}
