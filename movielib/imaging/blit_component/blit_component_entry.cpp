// BLITDCMP.CVC: the decompressor of 'blit' descriptions, which stand for an
// offscreen pixmap's own pixels. The sprite world makes one for its sprite
// layer and one for its destination and composes its frame by decoding the
// layer's pixels into the destination. An instance's storage is the format
// its last prepare accepted.
#include <algorithm>
#include <cstring>

#include "blit_pixels.h"
#include "codec_component_entry.h"
#include "cinreg/component_declaration.h"

namespace blit_component {
namespace {

using codec_component::kErrBadFrame;
using codec_component::kErrParameter;

constexpr std::uint16_t kSpeed = 50;

struct Instance {
  BlitFormat format;  // depth 0 until a prepare accepts one
};

std::int32_t Prepare(Instance& state, const CinCodecParams& params) {
  if (params.description == nullptr || params.decodeParams == nullptr) return kErrParameter;
  CinImageDescription description;
  std::memcpy(&description, params.description, CIN_NATIVE_DESCRIPTION_BYTES);
  if (BlitRowBytes(description.depth, 1) == 0 || description.width <= 0 || description.height <= 0)
    return kErrBadFrame;
  state.format = {description.depth, static_cast<std::uint32_t>(description.width),
                  static_cast<std::uint32_t>(description.height)};
  CinCodecDecodeParams& out = *params.decodeParams;
  out = {};
  out.depth = description.depth;
  out.bandGranularity = 1;
  out.bandStep = 1;
  out.bandHeight = description.height;
  out.outputKind = kCodecOutputPlain;
  return 0;
}

std::int32_t Decode(const Instance& state, const CinCodecParams& params) {
  const BlitFormat& format = state.format;
  if (format.depth == 0 || params.data == nullptr || params.image == nullptr) return kErrParameter;
  std::uint32_t left = 0;
  std::uint32_t right = format.width;
  if (params.flags != kCodecDecodeToCaller && params.pixelMap != nullptr &&
      params.pixelMap->bounds[2] > params.pixelMap->bounds[0]) {
    left = static_cast<std::uint32_t>(std::max(params.pixelMap->bounds[0], 0));
    right = static_cast<std::uint32_t>(params.pixelMap->bounds[2]);
  }
  const auto first = static_cast<std::uint32_t>(std::max(params.firstRow, 0));
  const auto last = static_cast<std::uint32_t>(std::max(params.lastRow, 0));
  const std::size_t destRowBytes = BlitRowBytes(format.depth, right > left ? right - left : 0);
  const std::span<const std::uint8_t> pixels(params.data, params.sampleSize);
  return CopyBlitRows(format, pixels, first, last, left, right, params.image, destRowBytes) ? 0 : kErrBadFrame;
}

struct Codec {
  using Instance = blit_component::Instance;
  static constexpr std::uint16_t kSpeed = blit_component::kSpeed;
  static constexpr auto Prepare = &blit_component::Prepare;
  static constexpr auto Decode = &blit_component::Decode;
};
using CodecCalls = codec_component::CodecEntry<Codec>;

constexpr FourCharCode kManufacturer = CIN_FOUR_CC('p', 'm', 'r', 'n');
const ComponentDescriptor kComponents[] = {
    {CIN_IMAGE_CODEC_TYPE, CIN_FOUR_CC('b', 'l', 'i', 't'), kManufacturer, 0, 0, &CodecCalls::Entry<>, {}},
};

}  // namespace
}  // namespace blit_component

CIN_DECLARE_COMPONENTS(blit_component::kComponents, nullptr, &blit_component::CodecCalls::ReceiveRegistryEntry)
