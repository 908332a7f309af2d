// A decompression session's calls to its components: the image codecs
// (interface code 2) and the surfaces (0x16F7), and the choice of the codec.
#pragma once

#include <cstdint>

#include "imaging/decompression_session.h"
#include "win/types.h"

namespace movielib::imaging {

std::int32_t CodecCall(std::int16_t selector, void* args);
// Tells a surface the image rectangle (and, when given, the destination's
// screen rectangle); the surface may change the first.
void SurfaceGetInfo(ComponentInstance instance, RECT* image, const RECT* screen);

// Walks the codecs of the description's codec type and keeps the one of
// the highest rank (its output kind, or 3 for a codec that writes video
// memory when the session is direct), at equal rank the faster; the others
// are closed. 0, or -2004 when none accepts the session's parameter block.
std::int32_t ChooseCodec(DecompressionSession& session);

}  // namespace movielib::imaging
