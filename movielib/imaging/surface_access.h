// Writes of a decompression session into video memory, bracketed for the
// video-hardware component that owns it: where on the screen the session's
// destination lies, whether the cursor is near enough for the component to
// hide it, and the masked copy of an image a direct codec left with its
// change mask.
#pragma once

#include <cstdint>

#include "imaging/decompression_session.h"
#include "win/gdi.h"

namespace movielib::imaging {

// Query 3 of the session's access procedure before writing a destination of
// width x height at the context's place on the screen (its window's client
// origin plus its viewport origin); the surface told where it goes: the
// session's own, else the calling client's component. The pixel map's row
// bytes become the frame buffer's.
void BeginSurfaceAccess(DecompressionSession& session, HDC dc, int width, int height);
// Query 4, with the cursor flag of the matching begin.
void EndSurfaceAccess(DecompressionSession& session);

// The image a direct codec left with its mask, one bit per image byte (the
// highest bit first, a segment's mask for each segment's band): the bytes
// whose bits are set go to the screen, band by band, held to the screen.
// 0; -2053 when the session is not direct or the codec left no masked
// image this time.
std::int32_t DrawMaskedDirect(DecompressionSession& session, HDC dc, const std::uint8_t* image,
                              const std::uint8_t* mask, int width, int height);

}  // namespace movielib::imaging
