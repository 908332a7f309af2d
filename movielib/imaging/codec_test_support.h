// Imaging services with stand-in image decompressors and surfaces. A codec
// says what it delivers when it prepares; its decodes are recorded (rows,
// columns, flags). A plain decode writes every byte as the low byte of its
// image row, so tests see which rows reached which place; a decode into
// display-format bands (16 bits a pixel, each band in its own segment)
// writes the low byte of row + byte, and a masking codec marks every third
// byte of its bands changed. A surface hands out the access procedure tests
// give it, and what it is told is recorded.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cincore/image_codec_calls.h"
#include "imaging/blit_paths.h"
#include "imaging/pixel_rows.h"
#include "imaging/services_test_support.h"
#include "platform/byte_fields.h"

namespace movielib::imaging::test_support {

// Every field but three is copied into the answer CallComponent gives to prepare. subtype is what
// FindNextComponent matches against the pattern's subtype, speed answers kCodecGetInfo, and masked
// is read only by DecodeBands. prepareAnswer is the status prepare returns after filling its
// answer.
struct FakeCodec {
  ComponentId id = 0;  // 1000 to 1999
  std::uint32_t subtype = CIN_FOUR_CC('r', 'a', 'w', ' ');
  std::int32_t outputKind = kCodecOutputPlain;
  std::uint16_t speed = 0;
  std::int16_t depth = 8;
  std::int16_t granularity = 1;
  std::int16_t bandHeight = 0;
  std::int16_t bandStep = 1;
  std::int16_t headerBytes = 0;
  std::int32_t prepareAnswer = 0;
  std::uint32_t flags = 0;  // kCodecWritesVideoMemory
  bool masked = false;      // leaves a masked image for the direct road
};

// FindNextComponent hands out surfaces in list order for any subtype. subtype is what
// ComponentSubtype answers for this surface's instances.
struct FakeSurface {
  ComponentId id = 0;  // 2000 and above
  std::uint32_t subtype = CIN_FOUR_CC('B', '5', '5', '5');
  FrameBufferAccessProc access = nullptr;  // null: it hands out none
  bool fillsWholeTexts = false;            // writes every byte of its two texts, no zero
};

// One record is pushed per decode call, before any pixels are written. left and right are the
// pixel map's bounds[0] and bounds[2] as passed, even when the decode goes to the caller and those
// columns go unused.
struct DecodeCall {
  std::int32_t firstRow;
  std::int32_t lastRow;
  std::int32_t left;
  std::int32_t right;
  std::uint32_t flags;
};

// Recorded for hardware selector 1. When the caller passed no screen rectangle, withScreen is
// false and screen is all zero.
struct SurfaceInfoCall {
  ComponentInstance instance;
  RECT image;
  bool withScreen;
  RECT screen;
};

// Only codecs and surfaces in the two lists are answered here; every other component, pattern or
// interface falls through to FakeServices.
class CodecServices : public FakeServices {
 public:
  std::vector<FakeCodec> codecs;
  std::vector<FakeSurface> surfaces;
  std::vector<DecodeCall> decodes;
  std::vector<SurfaceInfoCall> surfaceInfos;
  // Raised on each open and lowered on each close of that kind, and used as the serial in the next
  // instance number.
  int openCodecs = 0;
  int openSurfaces = 0;

  // An instance is id × 1000 plus the open serial, so dividing by kInstanceStep gives the id back.
  // For example, the second open of codec 1001 is 1001002, and 1001002 / 1000 = 1001; this holds
  // while the serial stays below 1000.
  static constexpr ComponentInstance kInstanceStep = 1000;
  static constexpr std::uint32_t kSurfaceType = CIN_FOUR_CC('S', 'U', 'R', 'F');

  ComponentId FindNextComponent(ComponentId previous, const ComponentPattern& pattern) override {
    if (pattern.type == kSurfaceType) return Next(surfaces, previous, [](const FakeSurface&) { return true; });
    if (pattern.type == CIN_IMAGE_CODEC_TYPE)
      return Next(codecs, previous, [&pattern](const FakeCodec& c) { return c.subtype == pattern.subType; });
    return FakeServices::FindNextComponent(previous, pattern);
  }
  ComponentInstance OpenComponent(ComponentId id) override {
    // Surfaces are tried before codecs, so an id in both lists opens as a surface.
    if (Find(surfaces, id) != nullptr) return id * kInstanceStep + static_cast<ComponentInstance>(++openSurfaces);
    if (Find(codecs, id) != nullptr) return id * kInstanceStep + static_cast<ComponentInstance>(++openCodecs);
    return FakeServices::OpenComponent(id);
  }
  void CloseComponentInstance(ComponentInstance instance) override {
    if (Find(surfaces, instance / kInstanceStep) != nullptr) {
      --openSurfaces;
    } else if (Find(codecs, instance / kInstanceStep) != nullptr) {
      --openCodecs;
    } else {
      FakeServices::CloseComponentInstance(instance);
    }
  }
  // Codec and unknown instances answer 0.
  std::uint32_t ComponentSubtype(ComponentInstance instance) override {
    const FakeSurface* surface = Find(surfaces, instance / kInstanceStep);
    return surface != nullptr ? surface->subtype : 0;
  }
  FrameBufferAccessProc SurfaceOpenAccess(ComponentInstance instance, int mode, char* name,
                                          char* description) override {
    const FakeSurface* surface = Find(surfaces, instance / kInstanceStep);
    if (surface == nullptr) return FakeServices::SurfaceOpenAccess(instance, mode, name, description);
    // Returning here, before the texts are written, leaves the caller's name and description
    // buffers as they were.
    if (surface->access == nullptr) return nullptr;
    // The buffers must hold 80 and 82 bytes. In the filling case neither text ends in a zero,
    // while snprintf always terminates within its limit.
    if (surface->fillsWholeTexts) {
      std::memset(name, 'N', 80);
      std::memset(description, 'D', 82);
    } else {
      std::snprintf(name, 80, "Surface %u", surface->id);
      std::snprintf(description, 82, "Stretches %u", surface->id);
    }
    return surface->access;
  }

  std::int32_t CallComponent(std::uint16_t interfaceCode, std::int16_t selector, void* args) override {
    // The argument block of selector 1 is read as an instance, then a pointer to the image
    // rectangle, then a possibly null pointer to the screen rectangle.
    if (interfaceCode == kCinVideoHardware && selector == 1) {
      struct InfoArgs {
        ComponentInstance instance;
        RECT* image;
        const RECT* screen;
      };
      const auto* info = static_cast<const InfoArgs*>(args);
      surfaceInfos.push_back(
          {info->instance, *info->image, info->screen != nullptr, info->screen != nullptr ? *info->screen : RECT{}});
      return 0;
    }
    if (interfaceCode != kCinImageCodec) return FakeServices::CallComponent(interfaceCode, selector, args);
    // Every codec argument block is read as starting with the calling instance, which picks the
    // codec; -50 answers an instance of no listed codec.
    const ComponentInstance instance = *static_cast<const ComponentInstance*>(args);
    const FakeCodec* codec = Find(codecs, instance / kInstanceStep);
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
        out.flags = codec->flags;
        return codec->prepareAnswer;
      }
      case kCodecDecode:
        return Decode(*codec, *static_cast<CinCodecParams*>(args));
      default:
        return 0;
    }
  }

 private:
  template <typename Component>
  static const Component* Find(const std::vector<Component>& list, ComponentId id) {
    for (const Component& c : list) {
      if (c.id == id) return &c;
    }
    return nullptr;
  }
  // Returns the first matching entry after the one whose id is previous, or the first match when
  // previous is 0. passed is set after the test, so the previous entry itself is never returned.
  // With ids 1001, 1002 and 1003 where only 1001 and 1003 match, previous 1001 gives 1003; an id
  // not in the list gives 0.
  template <typename Component, typename Matches>
  static ComponentId Next(const std::vector<Component>& list, ComponentId previous, Matches matches) {
    bool passed = previous == 0;
    for (const Component& c : list) {
      if (passed && matches(c)) return c.id;
      passed = passed || c.id == previous;
    }
    return 0;
  }

  std::int32_t Decode(const FakeCodec& codec, CinCodecParams& params) {
    const CinCodecPixelMap& map = *params.pixelMap;
    // The record is pushed before the output kind is looked at, so decodes straight into video
    // memory are still counted.
    decodes.push_back({params.firstRow, params.lastRow, map.bounds[0], map.bounds[2], params.flags});
    if (codec.outputKind == kCodecOutputScreen) return DecodeBands(codec, params);
    if (codec.outputKind != kCodecOutputPlain) return 0;  // straight into video memory: nothing here
    // Decodes to the caller span the whole width. Decodes into a pixel map span its columns, or
    // run from its left bound to the whole width when its bounds are empty.
    const std::int32_t left = params.flags == kCodecDecodeToCaller ? 0 : map.bounds[0];
    const std::int32_t right =
        params.flags == kCodecDecodeToCaller || map.bounds[2] <= left ? params.width : map.bounds[2];
    const std::size_t rowBytes = SourceRowBytes(codec.depth, static_cast<std::size_t>(right - left));
    // Row firstRow lands at the start of the image buffer, and each row's bytes are its row
    // number's low byte, so row 258 is filled with 2.
    for (std::int32_t row = params.firstRow; row < params.lastRow; ++row)
      std::memset(params.image + static_cast<std::size_t>(row - params.firstRow) * rowBytes,
                  static_cast<std::uint8_t>(row), rowBytes);
    return 0;
  }

  // Writes every row from 0 to height, whatever firstRow and lastRow say; a band row count below 1
  // counts as 1.
  static std::int32_t DecodeBands(const FakeCodec& codec, CinCodecParams& params) {
    const std::size_t rowBytes = static_cast<std::size_t>(params.width) * 2;
    const int bandRows = std::max<int>(params.bandRows, 1);
    auto* mask = static_cast<std::uint8_t*>(params.pixelMap->mask);
    for (int row = 0; row < params.height; ++row) {
      // With bandRows 4 and width 10 (20 bytes a row), row 5 goes to band 1, at offset 20 of that
      // band's segment.
      const std::size_t band = static_cast<std::size_t>(row / bandRows);
      const std::size_t at = static_cast<std::size_t>(row % bandRows) * rowBytes;
      for (std::size_t i = 0; i < rowBytes; ++i) {
        params.image[band * kBandSegment + at + i] = static_cast<std::uint8_t>(row + static_cast<int>(i));
        // The mask holds one bit per image byte, high bit first, in one segment per band. In that
        // row, byte 3 is bit (20 + 3) % 8 = 7 of mask byte 23 / 8 = 2, value 0x01. Bits are only
        // ever set, never cleared.
        if (codec.masked && i % 3 == 0)
          mask[band * kMaskSegment + (at + i) / 8] |= static_cast<std::uint8_t>(0x80u >> ((at + i) % 8));
      }
    }
    if (codec.masked) params.flags |= kCodecLeftMaskedImage;
    return 0;
  }
};

// A stored (big-endian) image description of the codec type, size and depth.
inline std::vector<std::uint8_t> StoredDescription(const char* codecType, std::uint16_t width, std::uint16_t height,
                                                   std::uint16_t depth) {
  // 86 bytes, all zero except the fields stored here: the size 86 at 0, the four-character codec
  // type at 4, width at 32, height at 34, depth at 82 and the colour table field at 84.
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
