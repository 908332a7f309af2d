// A bitmap codec library for the graphics tests. Its coded data starts
// with the bitmap's width, height, bits per pixel and row bytes (16-bit
// little-endian words) so that the engine's arguments are checked, followed
// by the decoded bytes XORed with the low byte of the user value.
// User value bit 8: answer success without writing anything.
#include <cstring>

#include "gfx/bitmap/bitmap_codec_entry.h"
#include "platform/byte_fields.h"

#ifndef TEST_CODEC_ENTRY
#define TEST_CODEC_ENTRY gfxXDecProc
#endif

namespace {

constexpr uint32_t kClaimWithoutOutput = 0x100;
constexpr uint32_t kArgumentBytes = 8;

uint16_t Word(const uint8_t* at) { return platform::LoadLittleEndianU16(at); }

}  // namespace

extern "C" uint16_t TEST_CODEC_ENTRY(void* destination, uint32_t decodedSize, uint16_t width, uint16_t height,
                                      uint16_t bitsPerPixel, int16_t rowBytes, const void* data, uint32_t codedSize,
                                      uint32_t userValue) {
  if (userValue & kClaimWithoutOutput) return 0;
  const auto* in = static_cast<const uint8_t*>(data);
  if (codedSize != kArgumentBytes + decodedSize) return 1;
  if (Word(in) != width || Word(in + 2) != height || Word(in + 4) != bitsPerPixel ||
      static_cast<int16_t>(Word(in + 6)) != rowBytes)
    return 2;
  auto* out = static_cast<uint8_t*>(destination);
  const auto key = static_cast<uint8_t>(userValue);
  for (uint32_t i = 0; i < decodedSize; ++i) out[i] = in[kArgumentBytes + i] ^ key;
  return 0;
}

// Whatever name it is exported under, the entry has the engine's shape.
[[maybe_unused]] static constexpr GfxXDecProc kEntryShape = &TEST_CODEC_ENTRY;
