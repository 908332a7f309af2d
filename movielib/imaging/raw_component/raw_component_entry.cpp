// RAWDCMP.CVC: the decompressor of uncompressed frames. It declares two
// "dcmp" components, "raw " for movie-atom frames and "dib " for AVI
// frames, each delivering a plain image the library draws; an instance's
// storage is the frame format its last prepare accepted.
#include <algorithm>
#include <cstring>

#include "codec_component_entry.h"
#include "cinreg/component_declaration.h"
#include "raw_frames.h"

namespace raw_component {
namespace {

using codec_component::kErrBadFrame;
using codec_component::kErrParameter;

// Rows the library may ask for in one band: a band of the widest frame
// stays near 64 KB.
constexpr std::uint32_t kBandBytes = 65536;
constexpr std::uint16_t kSpeed = 100;

struct Instance {
  explicit Instance(RawLayout frameLayout) : layout(frameLayout) {}
  RawLayout layout;
  RawFrameFormat format{};  // what the last prepare accepted; depth 0 before
};

std::int32_t Prepare(Instance& state, const CinCodecParams& params) {
  if (params.description == nullptr || params.decodeParams == nullptr) return kErrParameter;
  const CinImageDescription description = codec_component::DescriptionOf(params);
  const int bits = StoredBitsOfDepth(description.depth);
  // DIB frames with a negative height store their rows top row first.
  const bool topDown = state.layout == RawLayout::kDib && description.height < 0;
  const int height = topDown ? -description.height : description.height;
  if (bits == 0 || description.width <= 0 || height <= 0) return kErrBadFrame;
  state.format = {state.layout, bits, static_cast<std::uint32_t>(description.width), static_cast<std::uint32_t>(height),
                  topDown};
  const std::size_t rowBytes = std::max<std::size_t>(DecodedRowBytes(bits, state.format.width), 1);
  codec_component::AnswerPlainBands(
      params, static_cast<std::int16_t>(bits),
      static_cast<std::int16_t>(std::clamp<std::size_t>(kBandBytes / rowBytes, 1, state.format.height)));
  return 0;
}

std::int32_t Decode(const Instance& state, const CinCodecParams& params) {
  const RawFrameFormat& format = state.format;
  if (format.depth == 0 || params.data == nullptr || params.image == nullptr) return kErrParameter;
  const codec_component::DecodeArea area = codec_component::AreaOf(params, format.width);
  const std::size_t destRowBytes = DecodedRowBytes(format.depth, area.Columns());
  const std::span<const std::uint8_t> sample(params.data, params.sampleSize);
  return DecodeRawRows(format, sample, area.first, area.last, area.left, area.right, params.image, destRowBytes)
             ? 0
             : kErrBadFrame;
}

struct Codec {
  using Instance = raw_component::Instance;
  static constexpr std::uint16_t kSpeed = raw_component::kSpeed;
  static constexpr auto Prepare = &raw_component::Prepare;
  static constexpr auto Decode = &raw_component::Decode;
};
using CodecCalls = codec_component::CodecEntry<Codec>;

constexpr FourCharCode kManufacturer = CIN_FOUR_CC('p', 'm', 'r', 'n');
const ComponentDescriptor kComponents[] = {
    {CIN_IMAGE_CODEC_TYPE, CIN_FOUR_CC('r', 'a', 'w', ' '), kManufacturer, 0, 0, &CodecCalls::Entry<RawLayout::kMovie>, {}},
    {CIN_IMAGE_CODEC_TYPE, CIN_FOUR_CC('d', 'i', 'b', ' '), kManufacturer, 0, 0, &CodecCalls::Entry<RawLayout::kDib>, {}},
};

}  // namespace
}  // namespace raw_component

CIN_DECLARE_COMPONENTS(raw_component::kComponents, nullptr, &raw_component::CodecCalls::ReceiveRegistryEntry)
