// Realizing an engine palette into the system palette: in full when
// ordinary entries changed, or as a palette animation when only animated
// entries did.
#include <algorithm>

#include "gfx/gfx_dc.h"
#include "gfx/palette/gfx_palette_record.h"
#include "gfx/palette/gfx_palette_use.h"
#include "gfx/port/port_record.h"

namespace vorlak::gfx {
namespace {

// Entries below this index, or above kHighestAnimatable, are never changed by palette animation: a
// change to any of them sends gfxRealizePalette down the full SetPaletteEntries path.
constexpr int kLowestAnimatable = 10;
constexpr int kHighestAnimatable = 245;

// Marks a realization as running for the life of the guard, so a window
// message sent during one cannot start another.
class RealizationGuard {
 public:
  // gfxRealizePalette checks State().realizing before it creates the guard, and the destructor
  // clears the flag on every return path after that point.
  RealizationGuard() { State().realizing = true; }
  ~RealizationGuard() { State().realizing = false; }
  RealizationGuard(const RealizationGuard&) = delete;
  RealizationGuard& operator=(const RealizationGuard&) = delete;
};

// True only for a non-null window whose creating thread, as GetWindowThreadProcessId reports it,
// is the main thread recorded in gOsSystemInfo.
bool OwnedByProgram(HWND window) {
  return window != nullptr && GetWindowThreadProcessId(window, nullptr) == gOsSystemInfo.mainThreadId;
}

// The reserved count must agree with the wanted use: 2 reserved entries in no-static use, all
// kStaticColorCount in static use. Only when they agree may BuildTable claim entries and
// gfxRealizePalette take the animation path.
bool ModesMatch() {
  const GfxState& state = State();
  return state.paletteUse.wantNoStatic != 0 ? state.reservedCount == 2 : state.reservedCount == kStaticColorCount;
}

// Compares only red, green and blue against the upper half of the static colours, indexes
// kStaticColorCount / 2 up to kStaticColorCount - 1; flags play no part.
bool EqualsUpperStatic(const PaletteEntry& entry) {
  const GfxState& state = State();
  for (int i = kStaticColorCount / 2; i < kStaticColorCount; ++i) {
    const PALETTEENTRY& s = state.staticColors[i];
    if (s.peRed == entry.red && s.peGreen == entry.green && s.peBlue == entry.blue) return true;
  }
  return false;
}

// Brings the system palette's use in line with a realization.
void AdjustPaletteUse(HDC dc, PaletteRecord& palette, bool foreground) {
  // In the foreground the wanted use is applied, and if the use before differed the palette is
  // marked not realized so a full realization follows. In the background the static use is put
  // back only when there is no front window, or when it belongs neither to this program nor to a
  // thread for which osGetThreadManagerVersion returns 0, and the no-static use was both applied
  // by the engine and is still in effect.
  PaletteUseState& use = State().paletteUse;
  if (foreground) {
    const UINT wanted = use.wantNoStatic != 0 ? SYSPAL_NOSTATIC : SYSPAL_STATIC;
    if (SwitchPaletteUse(dc, wanted) != wanted) palette.realized = 0;
    return;
  }
  HWND front = GetForegroundWindow();
  const bool otherProgram =
      front == nullptr || (!OwnedByProgram(front) &&
                           osGetThreadManagerVersion(GetWindowThreadProcessId(front, nullptr)) == 0);
  if (otherProgram && use.applied == SYSPAL_NOSTATIC && GetSystemPaletteUse(dc) == SYSPAL_NOSTATIC) {
    SwitchPaletteUse(dc, SYSPAL_STATIC);
  }
}

// Counts and bounds of the entries whose changed bit was set. lowest starts at kPaletteSize and
// highest at -1, so with no change lowest > highest.
struct ChangedRange {
  int changed = 0;
  int animated = 0;
  int lowest = kPaletteSize;
  int highest = -1;
};

// The 256 entries handed to the system, taking the palette's changed bits.
ChangedRange BuildTable(PaletteRecord& palette, bool foreground, PALETTEENTRY* table) {
  // With reservedCount 20, half is 10: table[0..9] take staticColors[0..9] and the last 10 table
  // slots take the last 10 static colours. With reservedCount 2, only the first and last slots are
  // filled this way.
  const GfxState& state = State();
  const int half = state.reservedCount / 2;
  for (int i = 0; i < half; ++i) {
    const PALETTEENTRY& low = state.staticColors[i];
    const PALETTEENTRY& high = state.staticColors[kStaticColorCount - half + i];
    table[i] = {low.peRed, low.peGreen, low.peBlue, 0};
    table[kPaletteSize - half + i] = {high.peRed, high.peGreen, high.peBlue, 0};
  }
  const bool cvPalette = CvPaletteInEffect();
  const bool claimEntries = foreground && ModesMatch();
  ChangedRange range;
  // Clearing the changed bit here means each change is counted by exactly one realization.
  for (int i = half; i <= kPaletteSize - 1 - half; ++i) {
    PaletteEntry& entry = palette.entries[i];
    const bool animated = (entry.flags & kPaletteEntryAnimated) != 0;
    if ((entry.flags & kPaletteEntryChanged) != 0) {
      entry.flags &= static_cast<std::uint8_t>(~kPaletteEntryChanged);
      ++range.changed;
      if (animated) ++range.animated;
      range.lowest = std::min(range.lowest, i);
      range.highest = std::max(range.highest, i);
    }
    PALETTEENTRY& out = table[i];
    out = {entry.red, entry.green, entry.blue, 0};
    // The adjustment is made only to the copy handed to the system; palette.entries keep the
    // unadjusted colour.
    if (cvPalette) ApplyCvPalette(out.peRed, out.peGreen, out.peBlue);
    if (claimEntries) {
      out.peFlags = PC_NOCOLLAPSE;
      // Clearing realized here rules out the animation path for this call, because animateOnly
      // requires palette->realized to be nonzero.
      if (EqualsUpperStatic(entry)) {
        out.peFlags |= PC_RESERVED;
        palette.realized = 0;
      }
      // Animation changes only reserved entries: without the flag an
      // animated entry would never move on screen.
      if (animated) out.peFlags |= PC_RESERVED;
    }
  }
  return range;
}

}  // namespace
}  // namespace vorlak::gfx

using namespace vorlak::gfx;

// Returns 1 when entries were set and realized in full, 0 after a plain re-realization or an
// animation, and kGfxFailed when the palette is bad, a realization is already running or no device
// context can be had.
std::uint16_t gfxRealizePalette(GfxPalette* handle, std::uint16_t foregroundFlag) {
  PaletteRecord* palette = CheckPalette(handle, true);
  if (palette == nullptr) return kGfxFailed;
  GfxState& state = State();
  if (state.realizing) {
    SetError(kGfxErrBusy);
    return kGfxFailed;
  }
  RealizationGuard guard;
  HWND front = GetForegroundWindow();
  // The foreground window is used only if this program owns it; otherwise the subclassed window
  // supplies the device context.
  HWND window = OwnedByProgram(front) ? front : state.subclassedWindow;
  WindowDc dc(window);
  if (dc.get() == nullptr) {
    SetError(kGfxErrGdiFailed);
    return kGfxFailed;
  }
  std::uint16_t result = 0;
  bool someNotAnimated = false;
  // The call counts as foreground only if the caller asked for it and the front window is this
  // program's.
  const bool foreground = foregroundFlag != 0 && OwnedByProgram(front);
  {
    // With foregroundFlag 0 the palette is selected as a background palette.
    PaletteSelection selection(dc.get(), palette->gdiPalette, foregroundFlag == 0 ? TRUE : FALSE);
    AdjustPaletteUse(dc.get(), *palette, foreground);
    // Nothing has changed since a foreground realization, so the system mapping only needs
    // refreshing and result stays 0.
    if (palette->realized != 0 && palette->changed == 0 && palette->foreground != 0 && foreground) {
      RealizePalette(dc.get());
    } else {
      // Taken before BuildTable, which can clear palette->realized.
      const bool wasRealized = palette->realized != 0 && palette->foreground != 0;
      PALETTEENTRY table[kPaletteSize];
      const ChangedRange range = BuildTable(*palette, foreground, table);
      someNotAnimated = range.changed > range.animated;
      // Example: entries 40 to 47 changed and all are animated, the palette was last realized in
      // the foreground, the modes match and the screen is 8-bit, so AnimatePalette gets start 40,
      // count 8 and table + 40. A change at entry 250 exceeds kHighestAnimatable and forces the
      // full path.
      const bool animateOnly = range.changed > 0 && !someNotAnimated && wasRealized && palette->realized != 0 &&
                               foreground && ModesMatch() && state.screenDepth == 8 &&
                               range.lowest >= kLowestAnimatable && range.highest <= kHighestAnimatable;
      if (animateOnly) {
        AnimatePalette(palette->gdiPalette, static_cast<UINT>(range.lowest),
                       static_cast<UINT>(range.highest - range.lowest + 1), table + range.lowest);
      } else {
        // A palette marked not realized is unrealized first, so the system maps it afresh instead
        // of reusing the old mapping.
        if (palette->realized == 0) UnrealizeObject(palette->gdiPalette);
        SetPaletteEntries(palette->gdiPalette, 0, kPaletteSize, table);
        RealizePalette(dc.get());
        result = 1;
      }
    }
  }
  // Each port using this palette updates its colour tables and, where needed, drops its realized
  // state for its next draw.
  for (auto* port = static_cast<PortRecord*>(palette->ports); port != nullptr; port = port->nextOnPalette) {
    PaletteChanged(*port);
  }
  // A full set or a non-animated change in the foreground invalidates every other palette's
  // realization.
  if (foregroundFlag != 0 && (result == 1 || someNotAnimated)) MarkAllNotRealized();
  palette->realized = 1;
  palette->changed = 0;
  palette->foreground = foreground ? 1 : 0;
  SetError(0);
  return result;
}
