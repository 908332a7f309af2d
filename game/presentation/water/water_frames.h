// Drawing one frame of an SFXE record into the buffer page's pixels from
// the card page's (16-bit pixels; other depths draw nothing). Every run is
// held to what both pages hold.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"
#include "pixels/port_pixels.h"
#include "water/sfxe_record.h"

namespace game {

// The wave: from the rectangle's top row, each copy run takes its length
// of pixels from (source x, source row) of the card to (destination x, the
// current row); displacement runs are skipped; the frame stops at the
// rectangle's bottom.
void DrawWaveFrame(const SfxeRecord& record, std::uint16_t frame, const PortPixels& buffer, const PortPixels& card);

// The ripple, over the area of the record's size centred on the point:
// each displacement run's pixel takes the card pixel at its point of the
// area (held within the bounds); columns outside the bounds are left, as
// are rows outside them. Copy runs are skipped. The area, held to the
// bounds.
Rect DrawRippleFrame(const SfxeRecord& record, std::uint16_t frame, Point centre, const Rect& bounds,
                     const PortPixels& buffer, const PortPixels& card);

}  // namespace game
