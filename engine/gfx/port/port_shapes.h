// Oval and polygon fills of a port, the port operations FillOval and
// FillPolygon.
#pragma once

#include <cstdint>

#include "gfx/port/port_record.h"
#include "mem/mem.h"

namespace vorlak::gfx {

// The polygon block behind a polygon handle: 12 leading bytes, a u16 point
// count at this offset, then the points as i16 x, y pairs.
inline constexpr std::size_t kPolygonCountOffset = 12;

// Fills the ellipse inscribed in a logical rect (corners in either order)
// within the port's clip with a brush through a transfer mode.
GfxErr FillOval(PortRecord& port, const Rect& rect, HBRUSH brush, std::uint16_t mode);
// Fills a polygon (its logical points, nonzero winding) within the port's
// clip with a brush through a transfer mode. A handle that does not lead
// to a block holding its points gives 10807, as the region cannot be made.
GfxErr FillPolygon(PortRecord& port, MemHandle polygon, HBRUSH brush, std::uint16_t mode);

}  // namespace vorlak::gfx
