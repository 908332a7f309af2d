// What the display probe reads of the screen: its capabilities, a small
// device-independent bitmap converted to the screen's own format and read
// back, the system palette and, on 16-colour screens, the driver's colour
// table. The layer's display answers through gdi_display_device.h; tests
// stand in screens the layer does not emulate.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace movielib::imaging {

struct DisplayCaps {
  int driverVersion = 0;
  int bitsPerPixel = 0;
  int planes = 0;
  int horizontalResolution = 0;
  int verticalResolution = 0;
  // Palette size and reserved entries: read only from a palette device.
  bool hasPalette = false;
  int paletteSize = 0;
  int reservedEntries = 0;
};

// A device-independent bitmap, bottom-up, with rows padded to 4 bytes;
// colours (for 1 and 4 bits) as 0x00RRGGBB.
struct ProbeBitmap {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  std::vector<std::uint32_t> colours;
  std::vector<std::uint8_t> bits;
};

class DisplayDevice {
 public:
  virtual ~DisplayDevice() = default;
  virtual DisplayCaps Caps() = 0;
  // The bitmap made into one of the device's own and read back, top row
  // first: row bytes x height x planes bytes, none when that exceeds
  // `capacity` or the conversion fails.
  virtual std::optional<std::vector<std::uint8_t>> ConvertAndReadBack(const ProbeBitmap& bitmap,
                                                                      std::size_t capacity) = 0;
  // The 256 system-palette entries as 0x00RRGGBB with the entry's flags in
  // the top byte; false unless all 256 were read.
  virtual bool ReadSystemPalette(std::span<std::uint32_t, 256> entries) = 0;
  // The driver's colours of indexes 0 to 15, none when the driver cannot
  // give them.
  virtual std::optional<std::array<std::uint32_t, 16>> DeviceColours16() = 0;
};

// The layer's display (the "DISPLAY" device context); null when it cannot
// be opened.
std::unique_ptr<DisplayDevice> OpenGdiDisplayDevice();

}  // namespace movielib::imaging
