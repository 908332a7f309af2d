// Decoding the body of a bitmap record coded by an outside codec: the body
// read and bounded, the codec called, and its claim of success checked.
#pragma once

#include <cstdint>
#include <span>

#include "gfx/bitmap/bitmap_codec_entry.h"
#include "gfx/bitmap/bitmap_format.h"
#include "gfx/gfx.h"

namespace vorlak::gfx {

struct CodecBody {
  BitmapHeader header;
  const char* tag = nullptr;       // 8 characters, not terminated
  std::uint32_t decodedSize = 0;   // bytes after the header once decoded
  std::span<const std::uint8_t> data;
};

// 0, or kGfxErrBadBitmap when the record is too short, its coded size runs
// past its end, its pixel format is invalid or its decoded size is beyond
// what any bitmap may ask for.
GfxErr ReadCodecBody(std::span<const std::uint8_t> record, CodecBody& out);

// Calls the codec to fill out (body.decodedSize bytes). A codec that
// answers success without writing its output fails like one that answers
// failure: kGfxErrBadBitmap either way, so stale memory is never taken for
// pixels.
GfxErr RunCodec(GfxXDecProc decode, std::uint32_t userValue, const CodecBody& body, std::span<std::uint8_t> out);

}  // namespace vorlak::gfx
