// What every decompressor component file answers the same way: opening an
// instance (its storage a new Codec::Instance), closing it, what it can do,
// its version and speed, the registry entry it receives; the prepare and
// decode calls go to the codec's own functions. A codec supplies:
//   struct Instance;  static constexpr std::uint16_t kSpeed;
//   static std::int32_t Prepare(Instance&, const CinCodecParams&);
//   static std::int32_t Decode(const Instance&, const CinCodecParams&);
// Header only: each component file instantiates it for its own codec.
#ifndef VELMOR_CODEC_COMPONENT_ENTRY_H
#define VELMOR_CODEC_COMPONENT_ENTRY_H

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "cincore/image_codec_calls.h"
#include "cinreg/instance_storage.h"
#include "cinreg/registry_calls.h"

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

template <class Codec>
class CodecEntry {
 public:
  using Instance = typename Codec::Instance;

  static void ReceiveRegistryEntry(CinEntryProc entry) { registry_ = entry; }

  // kInstanceArgs initialise each new instance (a component file declaring
  // several components tells them apart this way).
  template <auto... kInstanceArgs>
  static std::int32_t Entry(std::uint16_t, std::int16_t selector, std::uintptr_t target, void* args) {
    switch (selector) {
      case kCinOpen:
        return cinreg::KeepInstanceStorage(registry_, static_cast<ComponentInstance>(target),
                                           new (std::nothrow) Instance(kInstanceArgs...), kErrNoMemory);
      case kCinClose:
        return cinreg::DeleteInstanceStorage<Instance>(registry_, static_cast<ComponentInstance>(target));
      case kCinCanDo:
        return args != nullptr && Answers(static_cast<const CinCanDoArgs*>(args)->selector) ? 1 : 0;
      case kCinVersion:
        return kVersion;
      default:
        break;
    }
    auto* state = reinterpret_cast<Instance*>(target);
    if (state == nullptr) return kErrParameter;
    if (selector == kCodecBusy) return 0;
    if (args == nullptr) return kErrParameter;
    switch (selector) {
      case kCodecGetInfo:
        return GetInfo(*static_cast<CinCodecInfoArgs*>(args));
      case kCodecPrepare:
        return Codec::Prepare(*state, *static_cast<CinCodecParams*>(args));
      case kCodecDecode:
        return Codec::Decode(*state, *static_cast<CinCodecParams*>(args));
      default:
        return kErrParameter;
    }
  }

 private:
  static bool Answers(std::int16_t selector) {
    switch (selector) {
      case kCinOpen:
      case kCinClose:
      case kCinCanDo:
      case kCinVersion:
      case kCodecGetInfo:
      case kCodecPrepare:
      case kCodecDecode:
      case kCodecBusy:
        return true;
      default:
        return false;
    }
  }

  static std::int32_t GetInfo(const CinCodecInfoArgs& args) {
    if (args.info == nullptr) return kErrParameter;
    std::memset(args.info, 0, sizeof *args.info);
    args.info->speed = Codec::kSpeed;
    return 0;
  }

  static inline std::atomic<CinEntryProc> registry_{nullptr};
};

}  // namespace codec_component

#endif  // VELMOR_CODEC_COMPONENT_ENTRY_H
