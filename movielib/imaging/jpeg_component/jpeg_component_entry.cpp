// JPEGDCMP.CVC: the decompressor of JPEG pictures. It declares one "dcmp"
// component of subtype "jpeg", delivering a plain 24-bit image the library
// draws; an instance's storage is the size its last prepare accepted.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "cincore/image_codec_calls.h"
#include "cinreg/component_declaration.h"
#include "cinreg/registry_calls.h"
#include "jpeg_frames.h"

namespace jpeg_component {
namespace {

constexpr std::int32_t kVersion = 0x00010000;
constexpr std::int32_t kErrParameter = -50;
constexpr std::int32_t kErrNoMemory = -108;
// What a decode of data the codec cannot read answers.
constexpr std::int32_t kErrBadFrame = -8969;
constexpr std::uint16_t kSpeed = 200;

std::atomic<CinEntryProc> gRegistry{nullptr};

std::int32_t Registry(std::int16_t selector, void* args) {
  const CinEntryProc entry = gRegistry.load();
  return entry != nullptr ? entry(kCinRegistry, selector, args) : kCinBadComponent;
}

struct Instance {
  JpegSize size;  // what the last prepare accepted; 0 x 0 before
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

std::int32_t GetInfo(const CinCodecInfoArgs& args) {
  if (args.info == nullptr) return kErrParameter;
  std::memset(args.info, 0, sizeof *args.info);
  args.info->speed = kSpeed;
  return 0;
}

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
  if (state == nullptr) return kErrParameter;
  switch (selector) {
    case kCodecGetInfo:
      return args != nullptr ? GetInfo(*static_cast<CinCodecInfoArgs*>(args)) : kErrParameter;
    case kCodecPrepare:
      return args != nullptr ? Prepare(*state, *static_cast<CinCodecParams*>(args)) : kErrParameter;
    case kCodecDecode:
      return args != nullptr ? Decode(*state, *static_cast<CinCodecParams*>(args)) : kErrParameter;
    case kCodecBusy:
      return 0;
    default:
      return kErrParameter;
  }
}

void ReceiveRegistryEntry(CinEntryProc entry) { gRegistry = entry; }

constexpr FourCharCode kManufacturer = CIN_FOUR_CC('p', 'm', 'r', 'n');
const ComponentDescriptor kComponents[] = {
    {CIN_IMAGE_CODEC_TYPE, CIN_FOUR_CC('j', 'p', 'e', 'g'), kManufacturer, 0, 0, &Entry, {}},
};

}  // namespace
}  // namespace jpeg_component

CIN_DECLARE_COMPONENTS(jpeg_component::kComponents, nullptr, &jpeg_component::ReceiveRegistryEntry)
