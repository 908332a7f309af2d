// What the session's files share: the colour translation of a session's
// description and the display access a session takes.
#pragma once

#include <cstdint>

#include "imaging/decompression_session.h"

namespace movielib::imaging {

// The translation of the description's colour table for the display, made
// by the core's services (null when one is needed and cannot be had).
std::uint8_t* MakeTranslation(const DecompressionSession& session);
// The calling client's access procedure and the display's facts (pixel
// format, frame buffer row bytes, tables) into the session.
void TakeDisplayAccess(DecompressionSession& session);

}  // namespace movielib::imaging
