// A decoded picture kept past the decoder's callback, as its planes: luma
// rows of the picture's width and chroma rows of half that, rounded up,
// packed. Copying the planes costs far less than converting them, and a
// picture that is never shown is never converted.
#pragma once

#include <cstdint>
#include <vector>

#include "picture_decoder.h"

namespace mpeg_component {

class KeptPicture {
 public:
  // Takes a copy of the planes; the blocks are kept from picture to
  // picture, so pictures of one size cost no allocation.
  void CopyFrom(const PicturePlanes& planes);
  PicturePlanes Planes() const;
  std::uint32_t Width() const { return width_; }
  std::uint32_t Height() const { return height_; }

 private:
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::vector<std::uint8_t> luma_, cb_, cr_;
};

}  // namespace mpeg_component
