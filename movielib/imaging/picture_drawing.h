// Drawing the parts of a picture into a device context: where each part
// lands in the destination rectangle (the picture frame mapped onto it,
// the extended header's resolution scaling the part first), the colour of
// fill parts, and image data decoded through a decompression session. A
// context of another format than the screen is drawn through an offscreen
// bitmap of the screen's format, then copied over (through a DIB onto a
// palette device, picture_dib_copy.h). Each drawn part's area is excluded from
// the context's clip region, so later parts and the caller's background
// fill leave it alone.
#pragma once

#include <cstdint>

#include "imaging/picture_parts.h"
#include "win/gdi.h"

namespace movielib::imaging {

inline constexpr std::int32_t kPictureNoContext = -2034;

// A rectangle of the picture frame mapped into the destination: its
// top-left corner scaled from the frame's, its size grown or shrunk around
// its centre. A frame of no width or height maps nothing (empty result).
RECT MapPictureRect(const PictureRect& r, const PictureRect& frame, const RECT& dest);

// Draws one part. Part index 0 starts a drawing pass; a fill part of a
// later index that continues the previous part's right edge starts at its
// bottom. 0, -2034 (no decompression session for the data, no offscreen
// bitmap, or no palette for the copy onto a palette device), -108, or the
// session's error, also recorded as the client's.
std::int32_t DrawPicturePart(HDC dc, const RECT& dest, const PicturePart& part, int partIndex);

}  // namespace movielib::imaging
