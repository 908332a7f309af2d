// Logical palettes and their realization into the system palette of the
// 8-bit emulated display.
#include <algorithm>
#include <cstring>

#include "gdi/dc_access.h"
#include "gdi/display.h"
#include "gdi/gdi_objects.h"
#include "gdi/system_palette.h"
#include "win/kernel.h"

using namespace platform::gdi;

namespace {

// The palette display is the 8-bit display mode; every other depth skips realization and system
// palette use.
bool PaletteDisplay() { return CurrentDisplayMode().bitsPerPixel == 8; }

PaletteObject* FindOrFail(HPALETTE palette) {
  PaletteObject* object = FindPalette(palette);
  // The last error is set here so that each palette call reports an unknown handle the same way.
  if (object == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// Compares only red, green and blue, ignoring the flag and reserved bytes.
bool SameColour(const RGBQUAD& q, const PALETTEENTRY& e) {
  return q.rgbRed == e.peRed && q.rgbGreen == e.peGreen && q.rgbBlue == e.peBlue;
}

// A system entry nobody holds (static entries never), or -1. The entry of
// the same number comes first, so a palette laid out like the system
// palette maps onto it one to one and its indexes can be used directly.
int FreeEntry(const SystemPalette& sp, std::size_t preferred) {
  // With the preferred number free, a palette entry i lands on system entry i, so a 256-entry
  // palette laid out like the system palette keeps its own indexes.
  if (preferred < kSystemPaletteSize && !IsStaticEntry(static_cast<int>(preferred)) && !sp.taken[preferred]) {
    return static_cast<int>(preferred);
  }
  for (int i = 0; i < kSystemPaletteSize; ++i) {
    if (!IsStaticEntry(i) && !sp.taken[i]) return i;
  }
  return -1;
}

// An entry already showing the colour that may be shared: a static one or
// one a realized palette holds.
int SharedEntry(const SystemPalette& sp, const PALETTEENTRY& e) {
  // Only static entries and entries taken in this epoch count, so a free entry that still shows an
  // old colour is never shared. The lowest matching index wins.
  for (int i = 0; i < kSystemPaletteSize; ++i) {
    if ((IsStaticEntry(i) || sp.taken[i]) && SameColour(sp.colours[i], e)) return i;
  }
  return -1;
}

// Maps every entry of the palette into the system palette; returns how
// many system entries it newly took.
UINT Realize(PaletteObject& palette, HPALETTE handle, bool background) {
  // For a background palette nothing is reset, so it can only share colours already shown or take
  // entries the foreground palette left free.
  SystemPalette& sp = TheSystemPalette();
  if (!background) {
    // Realizing the same foreground palette again in the same epoch takes nothing and returns 0.
    if (sp.foreground == handle && palette.realizedEpoch == sp.epoch) return 0;
    // The foreground palette has first claim on every free entry.
    ++sp.epoch;
    sp.taken.fill(false);
    sp.foreground = handle;
  }
  UINT newlyTaken = 0;
  // systemIndex maps each palette entry to a system entry and is rebuilt on every realization.
  palette.systemIndex.assign(palette.entries.size(), 0);
  for (std::size_t i = 0; i < palette.entries.size(); ++i) {
    const PALETTEENTRY& e = palette.entries[i];
    int index = -1;
    if (e.peFlags & PC_EXPLICIT) {
      // An explicit entry names a system entry by its low word; for example red 249 and green 0
      // give 249, and no entry is taken or counted.
      index = (e.peRed | (e.peGreen << 8)) % kSystemPaletteSize;
    } else {
      // PC_RESERVED and PC_NOCOLLAPSE entries always seek a free entry of their own, so animating
      // a reserved entry changes only that entry.
      const bool ownEntry = (e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE)) != 0;
      if (!ownEntry) index = SharedEntry(sp, e);
      if (index < 0) {
        // For example, the entries {10,20,30,PC_NOCOLLAPSE}, {40,50,60,0} and white take two free
        // entries, and white shares a static one, so Realize returns 2.
        index = FreeEntry(sp, i);
        if (index >= 0) {
          sp.taken[index] = true;
          sp.colours[index] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
          ++newlyTaken;
        }
      }
      // With no free entry left, the entry maps to the system colour NearestIndex picks, and
      // nothing is counted as newly taken.
      if (index < 0) index = static_cast<int>(NearestIndex(sp.colours, RGB(e.peRed, e.peGreen, e.peBlue)));
    }
    palette.systemIndex[i] = static_cast<std::uint8_t>(index);
  }
  palette.realizedEpoch = sp.epoch;
  return newlyTaken;
}

}  // namespace

HPALETTE CreatePalette(const LOGPALETTE* logPalette) {
  // The palette must have version 0x300 and at least one entry; the check runs before the GDI lock
  // is taken.
  if (logPalette == nullptr || logPalette->palNumEntries == 0 || logPalette->palVersion != 0x300) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto lock = LockGdi();
  auto palette = std::make_unique<PaletteObject>();
  palette->entries.assign(logPalette->palPalEntry, logPalette->palPalEntry + logPalette->palNumEntries);
  return static_cast<HPALETTE>(InsertObject(std::move(palette)));
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  PaletteObject* object = FindPalette(palette);
  if (context == nullptr || object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const HPALETTE previous = context->state.palette;
  // The new palette is retained before the previous one is released, so selecting the same palette
  // again keeps it held throughout.
  RetainObject(palette);
  ReleaseObject(previous);
  context->state.palette = palette;
  // The background flag is kept on the DC state and is what RealizePalette passes to Realize.
  context->state.paletteBackground = forceBackground != FALSE;
  return previous;
}

UINT RealizePalette(HDC dc) {
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  if (context == nullptr) return static_cast<UINT>(GDI_ERROR);
  // On a display without a palette, realization maps nothing and reports 0 entries.
  if (!PaletteDisplay()) return 0;
  return Realize(DcPalette(*context), context->state.palette, context->state.paletteBackground);
}

BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto lock = LockGdi();
  PaletteObject* object = FindOrFail(palette);
  if (object == nullptr || entries == nullptr || start >= object->entries.size()) return FALSE;
  SystemPalette& sp = TheSystemPalette();
  // System colours change only when this palette's mapping is from the current epoch on the
  // palette display. Otherwise only the logical entries change.
  const bool realized = object->realizedEpoch == sp.epoch && PaletteDisplay();
  const std::size_t end = std::min<std::size_t>(object->entries.size(), std::size_t{start} + count);
  for (std::size_t i = start; i < end; ++i) {
    // Only entries the palette reserved for animation may change.
    if (!(object->entries[i].peFlags & PC_RESERVED)) continue;
    // The source array is indexed from 0, not from start. The count is clipped to the palette's
    // size.
    const PALETTEENTRY& e = entries[i - start];
    object->entries[i] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, object->entries[i].peFlags};
    if (realized && i < object->systemIndex.size()) {
      sp.colours[object->systemIndex[i]] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
  }
  return TRUE;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto lock = LockGdi();
  PaletteObject* object = FindOrFail(palette);
  if (object == nullptr || object->stock || entries == nullptr || start >= object->entries.size()) return 0;
  // The count is clipped to the entries left after start; for example start 3, count 5 on 4
  // entries copies 1.
  const UINT n = std::min<UINT>(count, static_cast<UINT>(object->entries.size()) - start);
  std::copy(entries, entries + n, object->entries.begin() + start);
  return n;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  auto lock = LockGdi();
  PaletteObject* object = FindOrFail(palette);
  if (object == nullptr) return 0;
  const auto size = static_cast<UINT>(object->entries.size());
  // A null buffer asks for the entry count, so the test's call with a null buffer returns 4.
  if (entries == nullptr) return size;
  if (start >= size) return 0;
  const UINT n = std::min(count, size - start);
  std::copy(object->entries.begin() + start, object->entries.begin() + start + n, entries);
  return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
  auto lock = LockGdi();
  PaletteObject* object = FindOrFail(palette);
  if (object == nullptr) return CLR_INVALID;
  // The top byte of the COLORREF is masked off, so only the red, green and blue bytes are matched.
  return NearestIndex(object->entries, colour & 0xFFFFFF);
}

BOOL ResizePalette(HPALETTE palette, UINT entries) {
  auto lock = LockGdi();
  PaletteObject* object = FindOrFail(palette);
  if (object == nullptr || object->stock || entries == 0) return FALSE;
  object->entries.resize(entries, PALETTEENTRY{0, 0, 0, 0});
  // Clears realizedEpoch, the value Realize and AnimatePalette compare with the system palette's
  // epoch.
  object->realizedEpoch = 0;
  return TRUE;
}

BOOL UnrealizeObject(HGDIOBJ object) {
  auto lock = LockGdi();
  GdiObject* target = FindObject(object);
  if (target == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (target->kind == ObjectKind::Palette) {
    auto* palette = static_cast<PaletteObject*>(target);
    palette->realizedEpoch = 0;
    // Dropping it as the foreground palette makes its next foreground realization map its entries
    // afresh instead of returning 0.
    if (TheSystemPalette().foreground == object) TheSystemPalette().foreground = nullptr;
  }
  return TRUE;
}

namespace {

PALETTEENTRY EntryOf(const RGBQUAD& q) { return PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0}; }

// A screen without a palette has only the static colours, at both ends of
// the system palette, and black between them.
PALETTEENTRY FixedSystemEntry(UINT index) {
  const auto statics = StaticColours();
  constexpr UINT size = kSystemPaletteSize, half = kStaticColourCount / 2;
  if (index < half) return statics[index];
  // For a 256-entry system palette with twenty static colours, half is 10, so index 250 gives
  // statics[14] and index 255 gives statics[19].
  if (index >= size - half) return statics[index - (size - 2 * half)];
  return PALETTEENTRY{};
}

}  // namespace

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries) {
  auto lock = LockGdi();
  if (FindDc(dc) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // A screen without a palette still fills in the entries but answers 0,
  // as no entry of it can be realized.
  const bool palette = PaletteDisplay();
  if (entries == nullptr) return palette ? kSystemPaletteSize : 0;
  if (start >= kSystemPaletteSize) return 0;
  // The count is clipped at the end of the system palette; for example start 250 with count 10
  // fills 6 entries.
  const UINT n = std::min<UINT>(count, kSystemPaletteSize - start);
  const SystemPalette& sp = TheSystemPalette();
  for (UINT i = 0; i < n; ++i) {
    entries[i] = palette ? EntryOf(sp.colours[start + i]) : FixedSystemEntry(start + i);
  }
  // The entries are filled in either way, but a display without a palette answers 0.
  return palette ? n : 0;
}

UINT SetSystemPaletteUse(HDC dc, UINT use) {
  auto lock = LockGdi();
  if (FindDc(dc) == nullptr || !PaletteDisplay() || (use != SYSPAL_STATIC && use != SYSPAL_NOSTATIC)) {
    return SYSPAL_ERROR;
  }
  SystemPalette& sp = TheSystemPalette();
  const UINT previous = sp.use;
  if (previous == use) return previous;
  sp.use = use;
  // Changing the use frees every entry and clears the foreground palette, so each palette must be
  // realized again.
  ++sp.epoch;
  sp.taken.fill(false);
  sp.foreground = nullptr;
  if (use == SYSPAL_STATIC) {
    // The static colours come back over whatever took their entries.
    const auto statics = StaticColours();
    for (int i = 0; i < kStaticColourCount; ++i) {
      const PALETTEENTRY& e = statics[i];
      sp.colours[StaticIndex(i)] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
  }
  return previous;
}

UINT GetSystemPaletteUse(HDC dc) {
  auto lock = LockGdi();
  // System palette use can be read only on the palette display; elsewhere the answer is
  // SYSPAL_ERROR.
  if (FindDc(dc) == nullptr || !PaletteDisplay()) return SYSPAL_ERROR;
  return TheSystemPalette().use;
}
