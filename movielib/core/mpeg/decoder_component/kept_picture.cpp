/*
 * Keeps a decoded picture's three planes past the decoder's callback by copying them into vectors
 * it owns, with rows packed. Planes then hands them back as PicturePlanes whose strides equal the
 * row widths; its pointers last only until the next CopyFrom.
 */
#include "kept_picture.h"

#include <cstring>

namespace mpeg_component {
namespace {

// The rows of a plane, packed; one copy where they already are.
void CopyRows(const std::uint8_t* from, std::size_t stride, std::uint32_t width, std::uint32_t rows,
              std::vector<std::uint8_t>* to) {
  to->resize(std::size_t{width} * rows);
  // A zero width or height copies nothing and leaves the source unread.
  if (to->empty()) return;
  if (stride == width) {
    std::memcpy(to->data(), from, to->size());
    return;
  }
  for (std::uint32_t row = 0; row < rows; ++row) {
    std::memcpy(to->data() + std::size_t{row} * width, from + row * stride, width);
  }
}

}  // namespace

void KeptPicture::CopyFrom(const PicturePlanes& planes) {
  width_ = planes.width;
  height_ = planes.height;
  // Chroma is half each way, rounded up: 95 x 61 gives 48 x 31.
  const std::uint32_t chromaWidth = (width_ + 1) / 2;
  const std::uint32_t chromaRows = (height_ + 1) / 2;
  CopyRows(planes.y, planes.yStride, width_, height_, &luma_);
  CopyRows(planes.u, planes.chromaStride, chromaWidth, chromaRows, &cb_);
  CopyRows(planes.v, planes.chromaStride, chromaWidth, chromaRows, &cr_);
}

PicturePlanes KeptPicture::Planes() const {
  return {luma_.data(), cb_.data(), cr_.data(), width_, (width_ + 1) / 2, width_, height_};
}

}  // namespace mpeg_component
