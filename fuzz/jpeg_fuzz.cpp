// JPEG data as JPEGDCMP.CVC decodes it: the stream's size read from its
// header, then the whole image and a band of it decoded into buffers of
// exactly the size asked for.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "jpeg_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace jpeg_component;
  const std::span<const std::uint8_t> stream(data, size);
  JpegSize header;
  if (!ReadJpegSize(stream, header)) return 0;
  // Pictures this large are no picture's; the decoder would only spend
  // its time on them.
  if (header.width == 0 || header.height == 0 || std::uint64_t{header.width} * header.height > (1u << 20)) return 0;
  std::vector<std::uint8_t> image(3 * std::size_t{header.width} * header.height);
  DecodeJpegRows(stream, header, 0, header.height, 0, header.width, image.data(), 3 * std::size_t{header.width});
  const std::uint32_t first = header.height / 2;
  const std::uint32_t left = header.width / 3;
  std::vector<std::uint8_t> band(3 * std::size_t{header.width - left} * (header.height - first));
  DecodeJpegRows(stream, header, first, header.height, left, header.width, band.data(),
                 3 * std::size_t{header.width - left});
  return 0;
}
