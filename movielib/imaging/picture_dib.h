// Packed device-independent bitmaps of pictures: one part at the size it
// lands at in the picture frame, or every part of a picture combined into
// one bitmap of the frame at the deepest part's depth. A packed DIB is a
// global block holding a 40-byte BITMAPINFOHEADER, its colour table and its
// rows, bottom row first, each padded to a multiple of 4 bytes.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/picture_parts.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace movielib::imaging {

// Moveable, zero-filled and shareable.
inline constexpr UINT kPackedDibFlags = 0x2042;

// The part at its destRect size: indexed parts (1, 2, 4, 8 bits and the
// grey depths) as 1-, 4- or 8-bit DIBs (a 2-bit image becomes a 4-bit DIB
// of 4 colours; a 1-bit one is white for clear pixels, black for set ones),
// direct ones (16, 24, 32 bits) as 24-bit DIBs; a fill part as a 24-bit DIB
// of its colour. Null when the part cannot be decoded or has another depth.
HGLOBAL MakePartDIB(const PicturePart& part, std::int32_t* error = nullptr);

// Every part in one DIB of the picture frame, at the largest bit count of
// the parts' DIBs (so grey parts count by their bits and never win over
// colour parts of more bits), white where no part lands in a 24-bit DIB, 0
// in an indexed one; the colour table that of the first part of that
// depth. One part gives its part DIB. Null when any part fails.
//
// Each gives null on failure with the reason in *error (when given) and
// recorded as the client's: -2034 or -2041 when a part cannot be decoded
// (-2041 too for a depth or size no DIB takes), -108 when memory runs out.
HGLOBAL MakePictureDIB(std::span<const PicturePart> parts, std::int32_t* error = nullptr);

// A new DIB of the same pixels at another bit count: 1 to 4 (set pixels
// become 15) and to 8 (255), 1, 4 and 8 to 24 (the colour of each index),
// and 4 to 8 (each colour's nearest in `colours`, which also become the new
// DIB's table). Null for other pairs or a malformed DIB.
HGLOBAL ConvertDIBDepth(HGLOBAL dib, int bits, std::span<const RGBQUAD> colours = {},
                        std::int32_t* error = nullptr);

}  // namespace movielib::imaging
