/*
 * Keeps the single process-wide system palette, built on first use with the 20 static colours at
 * its two ends and black elsewhere. ResetSystemPalette rebuilds it the same way. IsStaticEntry
 * decides which entries are fixed from the palette's current use.
 */
#include "gdi/system_palette.h"

namespace platform::gdi {
namespace {

constexpr std::array<PALETTEENTRY, kStaticColourCount> kStaticColours = {{
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
}};

SystemPalette MakeInitial() {
  SystemPalette palette;
  for (int i = 0; i < kStaticColourCount; ++i) {
    const PALETTEENTRY& e = kStaticColours[i];
    // The palette entry's red and blue swap places in RGBQUAD order, and the reserved byte is 0.
    palette.colours[StaticIndex(i)] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
  }
  return palette;
}

}  // namespace

SystemPalette& TheSystemPalette() {
  static SystemPalette palette = MakeInitial();
  return palette;
}

std::span<const RGBQUAD> SystemPaletteColours() { return TheSystemPalette().colours; }

std::span<const PALETTEENTRY, kStaticColourCount> StaticColours() { return kStaticColours; }

// Static colours 0 to 9 keep their index, and 10 to 19 go to 246 to 255 (256 - 20 + 10 = 246).
int StaticIndex(int i) { return i < 10 ? i : kSystemPaletteSize - kStaticColourCount + i; }

bool IsStaticEntry(int i) {
  // Under SYSPAL_NOSTATIC only entries 0 and 255 stay fixed.
  if (TheSystemPalette().use == SYSPAL_NOSTATIC) return i == 0 || i == kSystemPaletteSize - 1;
  return i < 10 || i >= kSystemPaletteSize - 10;
}

void ResetSystemPalette() { TheSystemPalette() = MakeInitial(); }

}  // namespace platform::gdi
