// The system palette of the 8-bit emulated display: 256 colours, of which
// the first and last ten are the static colours unless the program takes
// them with SYSPAL_NOSTATIC. Realized logical palettes claim entries here.
// (Call with the GDI lock held.)
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "win/gdi.h"

namespace platform::gdi {

inline constexpr int kSystemPaletteSize = 256;
inline constexpr int kStaticColourCount = 20;

struct SystemPalette {
  std::array<RGBQUAD, kSystemPaletteSize> colours{};
  // Entries a realized palette holds; a background palette may only take
  // entries nobody holds.
  std::array<bool, kSystemPaletteSize> taken{};
  UINT use = SYSPAL_STATIC;
  // Moves on each foreground realization and each change of use: mappings
  // made in an older epoch are stale (their entries may have been retaken).
  std::uint64_t epoch = 1;
  const void* foreground = nullptr;  // the palette realized in the foreground
};

SystemPalette& TheSystemPalette();
std::span<const RGBQUAD> SystemPaletteColours();
// The 20 static colours of the default palette, in order (first ten, last ten).
std::span<const PALETTEENTRY, kStaticColourCount> StaticColours();
// The system palette index of static colour i (0-19).
int StaticIndex(int i);
// Whether entry i is fixed under the current use.
bool IsStaticEntry(int i);
// Back to the start-up state: static colours in place, the rest black.
void ResetSystemPalette();

}  // namespace platform::gdi
