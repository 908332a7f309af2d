// A screen for tests: it converts the probe's bitmaps into one of the pixel
// layouts the library knows, as a display driver would, or refuses.
#pragma once

#include <functional>

#include "imaging/display_device.h"
#include "imaging/display_mode.h"

namespace movielib::imaging::test_support {

class FakeDisplayDevice : public DisplayDevice {
 public:
  // A screen of `layout`: modes 5 to 16 (5 with the given palette), 3 and 4
  // with 16 colours, 2 (white as 1 bits). `roundUp` makes a 16-bit screen
  // round 5-bit channels of the probe ramps up by one step where it can.
  explicit FakeDisplayDevice(DisplayMode layout, bool roundUp = false) : layout_(layout), roundUp_(roundUp) {}

  DisplayCaps caps;
  std::array<std::uint32_t, 256> palette{};
  bool paletteReadable = true;
  int paletteReads = 0;
  std::optional<std::array<std::uint32_t, 16>> colours16;
  // A 5-5-5 screen whose unlit channels read 1 beside a lit one.
  bool strayBits = false;

  DisplayCaps Caps() override { return caps; }
  std::optional<std::vector<std::uint8_t>> ConvertAndReadBack(const ProbeBitmap& bitmap, std::size_t capacity) override;
  bool ReadSystemPalette(std::span<std::uint32_t, 256> entries) override {
    ++paletteReads;
    if (!paletteReadable) return false;
    std::copy(palette.begin(), palette.end(), entries.begin());
    return true;
  }
  std::optional<std::array<std::uint32_t, 16>> DeviceColours16() override { return colours16; }

 private:
  DisplayMode layout_;
  bool roundUp_;
};

// Caps of a screen: bits, planes, palette size.
DisplayCaps ScreenCaps(int bitsPerPixel, int planes = 1, int paletteSize = 0);

}  // namespace movielib::imaging::test_support
