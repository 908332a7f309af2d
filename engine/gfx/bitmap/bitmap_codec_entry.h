// The entry point of an outside bitmap codec library. The library exports
// it under one of the names the graphics manager looks up (gfxXDecProc
// first) and includes this header so that both sides agree on the call.
//
// The engine calls it once per coded bitmap it makes drawable:
//   destination   the decoded pixel data (what follows the 8-byte bitmap
//                 header), decodedSize bytes to fill
//   width, height the bitmap's size in pixels
//   bitsPerPixel  1, 4, 8, 16 or 24
//   rowBytes      the header's distance between two rows
//   data          the codec's own data, codedSize bytes
//   userValue     the number given after the library name in the settings,
//                 passed through unchanged
// 16-bit plain rows are delivered in the processor's byte order; every
// other layout as it is stored in an uncoded bitmap record.
// The answer is 0 when the destination was filled, anything else on failure.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t (*GfxXDecProc)(void* destination, uint32_t decodedSize, uint16_t width, uint16_t height,
                                uint16_t bitsPerPixel, int16_t rowBytes, const void* data, uint32_t codedSize,
                                uint32_t userValue);

// Defined by codec libraries, never by the engine.
uint16_t gfxXDecProc(void* destination, uint32_t decodedSize, uint16_t width, uint16_t height, uint16_t bitsPerPixel,
                     int16_t rowBytes, const void* data, uint32_t codedSize, uint32_t userValue);

#ifdef __cplusplus
}
#endif
