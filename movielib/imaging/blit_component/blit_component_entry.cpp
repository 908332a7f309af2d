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
  const CinImageDescription description = codec_component::DescriptionOf(params);
  if (BlitRowBytes(description.depth, 1) == 0 || description.width <= 0 || description.height <= 0)
    return kErrBadFrame;
  state.format = {description.depth, static_cast<std::uint32_t>(description.width),
                  static_cast<std::uint32_t>(description.height)};
  codec_component::AnswerPlainBands(params, description.depth, description.height);
  return 0;
}

std::int32_t Decode(const Instance& state, const CinCodecParams& params) {
  const BlitFormat& format = state.format;
  if (format.depth == 0 || params.data == nullptr || params.image == nullptr) return kErrParameter;
  const codec_component::DecodeArea area = codec_component::AreaOf(params, format.width);
  const std::size_t destRowBytes = BlitRowBytes(format.depth, area.Columns());
  const std::span<const std::uint8_t> pixels(params.data, params.sampleSize);
  return CopyBlitRows(format, pixels, area.first, area.last, area.left, area.right, params.image, destRowBytes)
             ? 0
             : kErrBadFrame;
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
