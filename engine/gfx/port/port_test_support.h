// The fixture of the port tests: a running manager, ports disposed
// afterwards, and direct reads of memory-port pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "gfx/gfx_test_support.h"
#include "gfx/port/port_record.h"
#include "gfx/surface/surface.h"

namespace vorlak::gfx::test_support {

// Ports a test leaves open go when the fixture stops the manager.
class GfxPortTest : public GfxTest {
 protected:
  GfxPort* NewLockedPort(std::int16_t width, std::int16_t height, std::int16_t depth = kGfxScreenDepth) {
    GfxPort* port = gfxCreateMemoryPort(width, height, depth, nullptr);
    EXPECT_NE(port, nullptr);
    if (port != nullptr) {
      EXPECT_EQ(gfxLockPort(port), 0);
    }
    return port;
  }

  static void Fill(GfxPort* port, Rect rect, GfxColor color, std::uint16_t mode = kGfxModeCopy) {
    gfxSetPort(port);
    ASSERT_EQ(gfxFillRect(&rect, color, mode), 0);
  }

  // The raw pixel value at a device position of a memory port.
  static std::uint32_t PixelAt(GfxPort* handle, int x, int y) {
    const auto& port = *CheckPort(handle);
    const int width = port.portRect.right - port.portRect.left;
    const std::size_t rowBytes = ((static_cast<std::size_t>(width) * port.depth + 31) / 32) * 4;
    // Surface ports keep their rows in the surface's own order.
    const auto* row = port.surface != nullptr ? port.surface->Row(y)
                                              : static_cast<const std::uint8_t*>(port.bits) +
                                                    rowBytes * static_cast<std::size_t>(y);
    const std::size_t bytes = port.depth / 8;
    std::uint32_t value = 0;
    std::memcpy(&value, row + bytes * static_cast<std::size_t>(x), bytes);
    return value;
  }

  static std::uint32_t DepthMask(GfxPort* handle) {
    switch (CheckPort(handle)->depth) {
      case 8: return 0xFF;
      case 16: return 0x7FFF;
      default: return 0xFFFFFF;
    }
  }

  static GfxColor Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    GfxColor color;
    color.SetRGB(RGB(r, g, b));
    return color;
  }
  static GfxColor Index(std::int16_t index) {
    GfxColor color;
    color.SetIndex(index);
    return color;
  }
};

}  // namespace vorlak::gfx::test_support
