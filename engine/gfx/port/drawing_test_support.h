// The fixture of the drawing and text tests: the drawing state of a port
// set directly, and its pixels and pen read back through the port code, so
// that every kind of port can be checked alike.
#pragma once

#include <gtest/gtest.h>

#include "gfx/port/port_test_support.h"

namespace vorlak::gfx::test_support {

class GfxDrawingTest : public GfxPortTest {
 protected:
  static PortRecord& PortOf(GfxPort* port) { return *CheckPort(port); }

  // The colour at a logical point, as a Win32 RGB value.
  static COLORREF ColorAt(GfxPort* port, int x, int y) {
    return ReadPixel(PortOf(port), {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}).value;
  }

  static POINT PenOf(GfxPort* port) {
    DrawScope draw(PortOf(port));
    EXPECT_EQ(draw.error(), 0);
    return PenPosition(PortOf(port).dc);
  }

  static void UseForeColor(GfxPort* port, GfxColor color) {
    PortOf(port).foreColor = color;
    DrawScope draw(PortOf(port));
    ASSERT_EQ(draw.error(), 0);
    ASSERT_EQ(SetForeColor(PortOf(port), color), 0);
  }

  static void UsePenMode(GfxPort* port, std::uint16_t mode) {
    PortOf(port).penMode = mode;
    DrawScope draw(PortOf(port));
    ASSERT_EQ(draw.error(), 0);
    SetPenMode(PortOf(port), mode);
  }
};

}  // namespace vorlak::gfx::test_support
