// Imaging services with stand-in image decompressors: each says what it
// delivers when it prepares, and its decodes are recorded (rows, columns,
// flags) and write every decoded byte as the low byte of its image row, so
// tests see which rows reached which place.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "cincore/image_codec_calls.h"
#include "imaging/pixel_rows.h"
#include "imaging/services_test_support.h"
#include "platform/byte_fields.h"

namespace movielib::imaging::test_support {

struct FakeCodec {
  ComponentId id = 0;  // 1000 and above
  std::uint32_t subtype = CIN_FOUR_CC('r', 'a', 'w', ' ');
  std::int32_t outputKind = kCodecOutputPlain;
  std::uint16_t speed = 0;
  std::int16_t depth = 8;
  std::int16_t granularity = 1;
  std::int16_t bandHeight = 0;
  std::int16_t bandStep = 1;
  std::int16_t headerBytes = 0;
  std::int32_t prepareAnswer = 0;
};

struct DecodeCall {
  std::int32_t firstRow;
  std::int32_t lastRow;
  std::int32_t left;
  std::int32_t right;
  std::uint32_t flags;
};

class CodecServices : public FakeServices {
 public:
  std::vector<FakeCodec> codecs;
  std::vector<DecodeCall> decodes;
  int openCodecs = 0;

  ComponentId FindNextComponent(ComponentId previous, const ComponentPattern& pattern) override {
    if (pattern.type != CIN_IMAGE_CODEC_TYPE) return FakeServices::FindNextComponent(previous, pattern);
    bool passed = previous == 0;
    for (const FakeCodec& c : codecs) {
      if (passed && c.subtype == pattern.subType) return c.id;
      passed = passed || c.id == previous;
    }
    return 0;
  }
  ComponentInstance OpenComponent(ComponentId id) override {
    if (Codec(id) == nullptr) return FakeServices::OpenComponent(id);
    ++openCodecs;
    return id * kInstanceStep + static_cast<ComponentInstance>(openCodecs);
  }
  void CloseComponentInstance(ComponentInstance instance) override {
    if (instance >= kInstanceStep) --openCodecs;
    else FakeServices::CloseComponentInstance(instance);
  }
  std::int32_t CallComponent(std::uint16_t interfaceCode, std::int16_t selector, void* args) override {
    if (interfaceCode != kCinImageCodec) return FakeServices::CallComponent(interfaceCode, selector, args);
    const ComponentInstance instance = *static_cast<const ComponentInstance*>(args);
    const FakeCodec* codec = Codec(instance / kInstanceStep);
    if (codec == nullptr) return -50;
    switch (selector) {
      case kCodecGetInfo:
        *static_cast<CinCodecInfoArgs*>(args)->info = {};
        static_cast<CinCodecInfoArgs*>(args)->info->speed = codec->speed;
        return 0;
      case kCodecPrepare: {
        CinCodecDecodeParams& out = *static_cast<CinCodecParams*>(args)->decodeParams;
        out = {};
        out.depth = codec->depth;
        out.bandGranularity = codec->granularity;
        out.bandHeight = codec->bandHeight;
        out.bandStep = codec->bandStep;
        out.headerBytes = codec->headerBytes;
        out.outputKind = codec->outputKind;
        return codec->prepareAnswer;
      }
      case kCodecDecode:
        return Decode(*codec, *static_cast<CinCodecParams*>(args));
      default:
        return 0;
    }
  }

  static constexpr ComponentInstance kInstanceStep = 1000;

 private:
  const FakeCodec* Codec(ComponentId id) const {
    for (const FakeCodec& c : codecs) {
      if (c.id == id) return &c;
    }
    return nullptr;
  }

  std::int32_t Decode(const FakeCodec& codec, const CinCodecParams& params) {
    const CinCodecPixelMap& map = *params.pixelMap;
    decodes.push_back({params.firstRow, params.lastRow, map.bounds[0], map.bounds[2], params.flags});
    const std::int32_t left = params.flags == kCodecDecodeToCaller ? 0 : map.bounds[0];
    const std::int32_t right =
        params.flags == kCodecDecodeToCaller || map.bounds[2] <= left ? params.width : map.bounds[2];
    const std::size_t rowBytes = SourceRowBytes(codec.depth, static_cast<std::size_t>(right - left));
    for (std::int32_t row = params.firstRow; row < params.lastRow; ++row)
      std::memset(params.image + static_cast<std::size_t>(row - params.firstRow) * rowBytes,
                  static_cast<std::uint8_t>(row), rowBytes);
    return 0;
  }
};

// A stored (big-endian) image description of the codec type, size and depth.
inline std::vector<std::uint8_t> StoredDescription(const char* codecType, std::uint16_t width, std::uint16_t height,
                                                   std::uint16_t depth) {
  std::vector<std::uint8_t> d(86, 0);
  platform::StoreField(&d[0], 86, 4);
  std::memcpy(&d[4], codecType, 4);
  platform::StoreField(&d[32], width, 2);
  platform::StoreField(&d[34], height, 2);
  platform::StoreField(&d[82], depth, 2);
  platform::StoreField(&d[84], 0xFFFF, 2);  // the default colour table of the depth
  return d;
}

}  // namespace movielib::imaging::test_support
