// What every decompressor component file answers the same way: besides the
// calls every component answers (cinreg/component_entry.h), its speed; the
// prepare and decode calls go to the codec's own functions. A codec supplies:
//   struct Instance;  static constexpr std::uint16_t kSpeed;
//   static std::int32_t Prepare(Instance&, const CinCodecParams&);
//   static std::int32_t Decode(const Instance&, const CinCodecParams&);
// Header only: each component file instantiates it for its own codec.
#ifndef VELMOR_CODEC_COMPONENT_ENTRY_H
#define VELMOR_CODEC_COMPONENT_ENTRY_H

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "cincore/image_codec_calls.h"
#include "cinreg/component_entry.h"

namespace codec_component {

inline constexpr std::int32_t kVersion = 0x00010000;
inline constexpr std::int32_t kErrParameter = -50;
inline constexpr std::int32_t kErrNoMemory = -108;
// What a decode of data the codec cannot read answers.
inline constexpr std::int32_t kErrBadFrame = -8969;

// The image description of a prepare call, copied out of the caller's
// block (the caller has checked it is there).
inline CinImageDescription DescriptionOf(const CinCodecParams& params) {
  CinImageDescription description;
  std::memcpy(&description, params.description, CIN_NATIVE_DESCRIPTION_BYTES);
  return description;
}

// The answer of a prepare: a plain image of the depth, in bands of
// bandHeight rows.
inline void AnswerPlainBands(const CinCodecParams& params, std::int16_t depth, std::int16_t bandHeight) {
  CinCodecDecodeParams& out = *params.decodeParams;
  out = {};
  out.depth = depth;
  out.bandGranularity = 1;
  out.bandStep = 1;
  out.bandHeight = bandHeight;
  out.outputKind = kCodecOutputPlain;
}

// The part of an image of the width a decode call asks for: rows first to
// last, columns left to right (the pixel map's own columns when the library
// decodes into one, the whole width when the caller takes the image).
struct DecodeArea {
  std::uint32_t left;
  std::uint32_t right;
  std::uint32_t first;
  std::uint32_t last;
  std::uint32_t Columns() const { return right > left ? right - left : 0; }
};

inline DecodeArea AreaOf(const CinCodecParams& params, std::uint32_t width) {
  DecodeArea area{0, width, 0, 0};
  if (params.flags != kCodecDecodeToCaller && params.pixelMap != nullptr &&
      params.pixelMap->bounds[2] > params.pixelMap->bounds[0]) {
    area.left = static_cast<std::uint32_t>(std::max(params.pixelMap->bounds[0], 0));
    area.right = static_cast<std::uint32_t>(params.pixelMap->bounds[2]);
  }
  area.first = static_cast<std::uint32_t>(std::max(params.firstRow, 0));
  area.last = static_cast<std::uint32_t>(std::max(params.lastRow, 0));
  return area;
}

// The component a codec makes: the decompressor's calls over the codec's
// prepare and decode.
template <class Codec>
struct CodecComponent {
  using Instance = typename Codec::Instance;
  static constexpr std::int32_t kVersion = codec_component::kVersion;
  static constexpr std::int32_t kErrParameter = codec_component::kErrParameter;
  static constexpr std::int32_t kErrNoMemory = codec_component::kErrNoMemory;

  static bool Answers(std::int32_t selector) {
    return selector == kCodecGetInfo || selector == kCodecPrepare || selector == kCodecDecode ||
           selector == kCodecBusy;
  }

  static std::int32_t Call(Instance& state, std::int16_t selector, void* args) {
    if (selector == kCodecBusy) return 0;
    if (args == nullptr) return kErrParameter;
    switch (selector) {
      case kCodecGetInfo:
        return GetInfo(*static_cast<CinCodecInfoArgs*>(args));
      case kCodecPrepare:
        return Codec::Prepare(state, *static_cast<CinCodecParams*>(args));
      case kCodecDecode:
        return Codec::Decode(state, *static_cast<CinCodecParams*>(args));
      default:
        return kErrParameter;
    }
  }

  static std::int32_t GetInfo(const CinCodecInfoArgs& args) {
    if (args.info == nullptr) return kErrParameter;
    std::memset(args.info, 0, sizeof *args.info);
    args.info->speed = Codec::kSpeed;
    return 0;
  }
};

template <class Codec>
using CodecEntry = cinreg::ComponentEntry<CodecComponent<Codec>>;

}  // namespace codec_component

#endif  // VELMOR_CODEC_COMPONENT_ENTRY_H
