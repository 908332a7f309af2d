// The record behind a GfxPalette handle and the checks made on handles.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/gfx_state.h"

namespace vorlak::gfx {

struct PaletteRecord {
  PaletteRegistry::Registration registration;  // its handle while it lives
  PaletteRecord* next = nullptr;      // the ring, newest first
  PaletteRecord* previous = nullptr;
  void* ports = nullptr;              // ports drawing with it
  std::uint16_t realized = 0;
  std::uint16_t changed = 0;
  std::uint16_t foreground = 0;
  std::uint16_t colorCount = 0;       // own colours, from reserved/2 upward
  HPALETTE gdiPalette = nullptr;
  std::array<PaletteEntry, kPaletteSize> entries{};
};

// The live palette the handle names, or null (the last error is then
// 10864). allowDefault: null names the default palette.
PaletteRecord* CheckPalette(GfxPalette* handle, bool allowDefault);
// The handle of a palette, or null for none.
inline GfxPalette* HandleOf(const PaletteRecord* palette) {
  return palette != nullptr ? palette->registration.handle() : nullptr;
}

// The first own colour and one past the last for the current reserved count.
inline int FirstOwnIndex() { return State().reservedCount / 2; }
inline int EndOwnIndex(const PaletteRecord& palette) { return FirstOwnIndex() + palette.colorCount; }
inline bool IsStaticIndex(int index) {
  const int half = State().reservedCount / 2;
  return index < half || index >= kPaletteSize - half;
}
// Puts the manager's static colours into the palette's reserved entries.
void FillStaticColors(PaletteRecord& palette);
void MarkAllNotRealized();
// A Win32 palette (version 0x300) of the entries; null on failure.
HPALETTE CreateGdiPalette(const PALETTEENTRY* entries, int count);
void DisposeAllPalettes();

}  // namespace vorlak::gfx
