// BLITDCMP.CVC: the decompressor of 'blit' descriptions, which stand for an
// offscreen pixmap's own pixels. The sprite world makes one for its sprite
// layer and one for its destination and composes its frame by decoding the
// layer's pixels into the destination. An instance's storage is the format
// its last prepare accepted.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "blit_pixels.h"
#include "cincore/image_codec_calls.h"
#include "cinreg/component_declaration.h"
#include "cinreg/registry_calls.h"

namespace blit_component {
namespace {

constexpr std::int32_t kVersion = 0x00010000;
constexpr std::int32_t kErrParameter = -50;
constexpr std::int32_t kErrNoMemory = -108;
constexpr std::int32_t kErrBadFrame = -8969;
constexpr std::uint16_t kSpeed = 50;

std::atomic<CinEntryProc> gRegistry{nullptr};

std::int32_t Registry(std::int16_t selector, void* args) {
  const CinEntryProc entry = gRegistry.load();
  return entry != nullptr ? entry(kCinRegistry, selector, args) : kCinBadComponent;
}

struct Instance {
  BlitFormat format;  // depth 0 until a prepare accepts one
};

std::int32_t OpenInstance(ComponentInstance instance) {
  auto* state = new (std::nothrow) Instance;
  if (state == nullptr) return kErrNoMemory;
  CinStorageArgs storage{instance, reinterpret_cast<std::uintptr_t>(state)};
  const std::int32_t result = Registry(kCMgrSetInstanceStorage, &storage);
  if (result != 0) delete state;
  return result;
}

std::int32_t CloseInstance(ComponentInstance instance) {
  CinStorageArgs storage{instance, 0};
  Registry(kCMgrGetInstanceStorage, &storage);
  delete reinterpret_cast<Instance*>(storage.storage);
  return 0;
}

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

std::int32_t Entry(std::uint16_t, std::int16_t selector, std::uintptr_t target, void* args) {
  switch (selector) {
    case kCinOpen:
      return OpenInstance(static_cast<ComponentInstance>(target));
    case kCinClose:
      return CloseInstance(static_cast<ComponentInstance>(target));
    case kCinCanDo: {
      const auto* asked = static_cast<const CinCanDoArgs*>(args);
      if (asked == nullptr) return 0;
      switch (asked->selector) {
        case kCinOpen:
        case kCinClose:
        case kCinCanDo:
        case kCinVersion:
        case kCodecGetInfo:
        case kCodecPrepare:
        case kCodecDecode:
        case kCodecBusy:
          return 1;
        default:
          return 0;
      }
    }
    case kCinVersion:
      return kVersion;
    default:
      break;
  }
  auto* state = reinterpret_cast<Instance*>(target);
  if (state == nullptr || args == nullptr) return kErrParameter;
  switch (selector) {
    case kCodecGetInfo: {
      auto& info = *static_cast<CinCodecInfoArgs*>(args);
      if (info.info == nullptr) return kErrParameter;
      std::memset(info.info, 0, sizeof *info.info);
      info.info->speed = kSpeed;
      return 0;
    }
    case kCodecPrepare:
      return Prepare(*state, *static_cast<CinCodecParams*>(args));
    case kCodecDecode:
      return Decode(*state, *static_cast<CinCodecParams*>(args));
    case kCodecBusy:
      return 0;
    default:
      return kErrParameter;
  }
}

void ReceiveRegistryEntry(CinEntryProc entry) { gRegistry = entry; }

constexpr FourCharCode kManufacturer = CIN_FOUR_CC('p', 'm', 'r', 'n');
const ComponentDescriptor kComponents[] = {
    {CIN_IMAGE_CODEC_TYPE, CIN_FOUR_CC('b', 'l', 'i', 't'), kManufacturer, 0, 0, &Entry, {}},
};

}  // namespace
}  // namespace blit_component

CIN_DECLARE_COMPONENTS(blit_component::kComponents, nullptr, &blit_component::ReceiveRegistryEntry)
