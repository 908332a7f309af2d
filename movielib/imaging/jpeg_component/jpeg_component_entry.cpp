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
  CinImageDescription description;
  std::memcpy(&description, params.description, CIN_NATIVE_DESCRIPTION_BYTES);
  if (description.width <= 0 || description.height <= 0) return kErrBadFrame;
  state.size = {static_cast<std::uint32_t>(description.width), static_cast<std::uint32_t>(description.height)};
  CinCodecDecodeParams& out = *params.decodeParams;
  out = {};
  out.depth = 24;
  out.bandGranularity = 1;
  out.bandStep = 1;
  out.bandHeight = description.height;
  out.outputKind = kCodecOutputPlain;
  return 0;
}

std::int32_t Decode(const Instance& state, const CinCodecParams& params) {
  if (state.size.width == 0 || params.data == nullptr || params.image == nullptr) return kErrParameter;
  std::uint32_t left = 0;
  std::uint32_t right = state.size.width;
  if (params.flags != kCodecDecodeToCaller && params.pixelMap != nullptr &&
      params.pixelMap->bounds[2] > params.pixelMap->bounds[0]) {
    left = static_cast<std::uint32_t>(std::max(params.pixelMap->bounds[0], 0));
    right = static_cast<std::uint32_t>(params.pixelMap->bounds[2]);
  }
  const auto first = static_cast<std::uint32_t>(std::max(params.firstRow, 0));
  const auto last = static_cast<std::uint32_t>(std::max(params.lastRow, 0));
  const std::size_t destRowBytes = 3 * std::size_t{right > left ? right - left : 0};
  const std::span<const std::uint8_t> data(params.data, params.sampleSize);
  return DecodeJpegRows(data, state.size, first, last, left, right, params.image, destRowBytes) ? 0 : kErrBadFrame;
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
