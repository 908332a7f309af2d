// JPEGDCMP.CVC: the decompressor of JPEG pictures. It declares one "dcmp"
// component of subtype "jpeg", delivering a plain 24-bit image the library
// draws; an instance's storage is the size its last prepare accepted.
#include <algorithm>
#include <cstring>

#include "codec_component_entry.h"
#include "cinreg/component_declaration.h"
#include "jpeg_frames.h"

namespace jpeg_component {
namespace {

using codec_component::kErrBadFrame;
using codec_component::kErrParameter;

constexpr std::uint16_t kSpeed = 200;

struct Instance {
  JpegSize size;  // what the last prepare accepted; 0 x 0 before
};

// A JPEG stream decodes from its start, so the whole image is one band.
std::int32_t Prepare(Instance& state, const CinCodecParams& params) {
  if (params.description == nullptr || params.decodeParams == nullptr) return kErrParameter;
  const CinImageDescription description = codec_component::DescriptionOf(params);
  if (description.width <= 0 || description.height <= 0) return kErrBadFrame;
  state.size = {static_cast<std::uint32_t>(description.width), static_cast<std::uint32_t>(description.height)};
  codec_component::AnswerPlainBands(params, 24, description.height);
  return 0;
}

std::int32_t Decode(const Instance& state, const CinCodecParams& params) {
  if (state.size.width == 0 || params.data == nullptr || params.image == nullptr) return kErrParameter;
  const codec_component::DecodeArea area = codec_component::AreaOf(params, state.size.width);
  const std::size_t destRowBytes = 3 * std::size_t{area.Columns()};
  const std::span<const std::uint8_t> data(params.data, params.sampleSize);
  return DecodeJpegRows(data, state.size, area.first, area.last, area.left, area.right, params.image, destRowBytes)
             ? 0
             : kErrBadFrame;
}

struct Codec {
  using Instance = jpeg_component::Instance;
  static constexpr std::uint16_t kSpeed = jpeg_component::kSpeed;
  static constexpr auto Prepare = &jpeg_component::Prepare;
  static constexpr auto Decode = &jpeg_component::Decode;
};
using CodecCalls = codec_component::CodecEntry<Codec>;

constexpr FourCharCode kManufacturer = CIN_FOUR_CC('p', 'm', 'r', 'n');
const ComponentDescriptor kComponents[] = {
    {CIN_IMAGE_CODEC_TYPE, CIN_FOUR_CC('j', 'p', 'e', 'g'), kManufacturer, 0, 0, &CodecCalls::Entry<>, {}},
};

}  // namespace
}  // namespace jpeg_component

CIN_DECLARE_COMPONENTS(jpeg_component::kComponents, nullptr, &jpeg_component::CodecCalls::ReceiveRegistryEntry)
