// Pictures turned into a packed DIB of their frame and into a GDI palette,
// for callers and for the copies of movie frames.
#pragma once

#include <cstdint>

#include "cincore/picture_calls.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace cincore {

// The packed DIB of the whole picture (a picture object or a memory
// picture); null with the error recorded (and in *error when given).
HGLOBAL MakePackedDIBFromPicture(CinPicture picture, std::int32_t* error = nullptr);
// A palette for the picture: of the movie's colour table when it was made
// of a movie, the library's standard palette for 1-bit and direct-colour
// pictures, else of its depth's default table or its own; null with -2034.
HPALETTE GetPicturePalette(CinPicture picture);

std::int32_t MakePackedDIBFromPictureRoutine(void* args);
std::int32_t GetPicturePaletteRoutine(void* args);

}  // namespace cincore
