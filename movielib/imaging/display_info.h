// The movie library's record of the screen, filled once when the library
// is first used and read by every drawing path: the display mode, the
// device's capabilities, the colour-lookup block and system-palette copies
// of palette screens, the 16-bit pixel lookups, the chosen video-hardware
// component and what its access procedure told of the frame buffer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "imaging/display_device.h"
#include "imaging/display_mode.h"
#include "imaging/display_probe.h"
#include "imaging/pixel_lookup.h"
#include "imaging/video_hardware.h"
#include "imaging/video_settings.h"
#include "win/gdi.h"

namespace movielib::imaging {

inline constexpr std::size_t kBankCrossingBytes = 600;

struct DisplayInfo {
  std::unique_ptr<DisplayDevice> device;  // the "DISPLAY" device context
  DisplayCaps caps;
  int bytesPerPixel = 0;    // bits per pixel / 8
  int planesTimesBits = 0;  // planes x bits per pixel
  DisplayMode mode = DisplayMode::kDib;
  Optimize optimize = Optimize::kHardware;
  std::uint16_t accessKind = 0;  // the access procedure's answer to query 24; 0 without a component
  bool directOutputOff = false;  // "RAW" on a mode other than 1

  ServicesBlock<std::uint8_t> colourLookup;     // 64 KB (modes 3, 4, 5)
  ServicesBlock<std::uint32_t> systemPalettes;  // two copies of 256 (mode 5)
  int nextPaletteCopy = 1;                      // the copy the next reading fills; the other is current
  ServicesBlock<std::uint8_t> planeSplit;       // mode 4

  std::uint16_t frameBufferRowBytes = 0;
  std::array<std::uint8_t, kBankCrossingBytes> bankCrossings{};
  const PixelLookup16* modeLookup = nullptr;  // modes 7, 9, 11, 12, 13 to 16
  const PixelLookup16* defaultLookup = nullptr;
  ServicesBlock<std::uint8_t> rowBuffer;
  std::size_t rowBufferBytes = 0;

  VideoHardwareInfo videoHardware{};
  int hardwareStretch = 1;
  HBITMAP oneByOne = nullptr;  // tells screen DCs from memory DCs

  // Palette tracking (mode 5).
  bool paletteMayHaveChanged = false;
  bool reservedEntriesChanged = false;
  std::uint16_t paletteSequence = 0;

  ~DisplayInfo();
  const std::uint32_t* CurrentPalette() const {
    return systemPalettes ? systemPalettes.get() + 256 * (1 - nextPaletteCopy) : nullptr;
  }
};

// Called once, at the library's first use: true on success. Works on the
// layer's display, or on the device given (tests).
bool InitDisplay();
bool InitDisplay(std::unique_ptr<DisplayDevice> device);
// At the library's last use: everything InitDisplay made goes.
void ReleaseDisplay();
// Null before InitDisplay and after ReleaseDisplay.
DisplayInfo* CurrentDisplay();

// The display mode, or 0 when direct output is off and the mode is not 1.
int GetDisplayMode();
int GetHardwareStretchSetting();

// The system palette read into a 256-entry array as 0x00RRGGBB, the
// entry's flags in the top byte; false unless all 256 entries came.
bool ReadSystemPalette(DisplayDevice& device, std::span<std::uint32_t, 256> entries);

}  // namespace movielib::imaging
