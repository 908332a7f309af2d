// Display modes: reading the current one, testing a demand against a mode,
// searching the modes the display offers, and switching.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "config/config.h"
#include "gfx/gfx_dc.h"
#include "gfx/gfx_state.h"

namespace vorlak::gfx {
namespace {

constexpr std::uint16_t kVersionWithRefresh = 0x395;

DEVMODEA CurrentDevMode() {
  DEVMODEA mode{};
  mode.dmSize = sizeof(DEVMODEA);
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  DisplayIc ic;
  // Depth is planes times bits per plane, so a planar display counts all of its planes.
  mode.dmBitsPerPel = static_cast<DWORD>(GetDeviceCaps(ic.get(), PLANES) * GetDeviceCaps(ic.get(), BITSPIXEL));
  mode.dmPelsWidth = static_cast<DWORD>(GetDeviceCaps(ic.get(), HORZRES));
  mode.dmPelsHeight = static_cast<DWORD>(GetDeviceCaps(ic.get(), VERTRES));
  if (gOsSystemInfo.windowsVersion >= kVersionWithRefresh) {
    const int refresh = GetDeviceCaps(ic.get(), VREFRESH);
    // Values of 0 and 1 are not taken as a rate: the mode then has no frequency field, and
    // HasRefresh reports false.
    if (refresh > 1) {
      mode.dmDisplayFrequency = static_cast<DWORD>(refresh);
      mode.dmFields |= DM_DISPLAYFREQUENCY;
    }
  }
  return mode;
}

// Depth is capped at 24 bits first: 8 bits gives 256 colours, 16 gives 65536, and 32 counts as 24,
// giving 16777216.
std::uint32_t ColorsOf(DWORD bits) { return 1u << gfxCapDepth(bits); }
bool HasRefresh(const DEVMODEA& mode) { return (mode.dmFields & DM_DISPLAYFREQUENCY) != 0; }

void ToDisplayMode(const DEVMODEA& from, GfxDisplayMode* to) {
  to->width = static_cast<std::uint16_t>(from.dmPelsWidth);
  to->height = static_cast<std::uint16_t>(from.dmPelsHeight);
  to->colors = ColorsOf(from.dmBitsPerPel);
  // Only an 8-bit mode counts as palettized, and a refresh of 0 means the mode named no rate.
  to->palettized = from.dmBitsPerPel == 8 ? 1 : 0;
  to->refresh = HasRefresh(from) ? from.dmDisplayFrequency : 0;
}

bool AnyWidth(const GfxDisplayMode& m) { return m.width == GfxDisplayMode::kAnySize; }
bool AnyHeight(const GfxDisplayMode& m) { return m.height == GfxDisplayMode::kAnySize; }
bool AnyColors(const GfxDisplayMode& m) { return m.colors == GfxDisplayMode::kAnyColors; }

// Each demand is a minimum, and kAnySize or kAnyColors leaves that dimension open. With
// testRefresh false the rate is not tested at all, which is how gfxCheckDisplayMode tests the
// current mode when not searching.
bool Qualifies(const DEVMODEA& candidate, const GfxDisplayMode& wanted, bool testRefresh) {
  if (!AnyWidth(wanted) && candidate.dmPelsWidth < wanted.width) return false;
  if (!AnyHeight(wanted) && candidate.dmPelsHeight < wanted.height) return false;
  if (!AnyColors(wanted) && ColorsOf(candidate.dmBitsPerPel) < wanted.colors) return false;
  if (wanted.palettized != 0 && candidate.dmBitsPerPel != 8) return false;
  if (testRefresh && wanted.refresh != 0 &&
      (!HasRefresh(candidate) || candidate.dmDisplayFrequency < wanted.refresh)) {
    return false;
  }
  return true;
}

// -1 when a is preferred, 1 when b is, 0 when they tie.
int CompareLower(DWORD a, DWORD b) { return a < b ? -1 : (a > b ? 1 : 0); }
DWORD Distance(DWORD a, DWORD b) { return a > b ? a - b : b - a; }

// Whether candidate replaces best for the wanted mode, the current mode
// breaking ties on the demands left open.
bool Better(const DEVMODEA& candidate, const DEVMODEA& best, const GfxDisplayMode& wanted,
            const DEVMODEA& current) {
  // Every candidate here already meets the minimums, so each demanded dimension prefers the lower
  // value, and the first one that differs decides. Example: wanting at least 800 x 600, an
  // 800-wide candidate replaces a 1024-wide best, whatever the heights.
  const int orders[] = {
      AnyWidth(wanted) ? 0 : CompareLower(candidate.dmPelsWidth, best.dmPelsWidth),
      AnyHeight(wanted) ? 0 : CompareLower(candidate.dmPelsHeight, best.dmPelsHeight),
      AnyColors(wanted) ? 0 : CompareLower(candidate.dmBitsPerPel, best.dmBitsPerPel),
      wanted.refresh == 0 ? 0 : CompareLower(candidate.dmDisplayFrequency, best.dmDisplayFrequency),
  };
  for (const int order : orders) {
    if (order != 0) return order < 0;
  }
  // When all demanded dimensions tie, a candidate nearer the current mode on an open width, then
  // height, then depth replaces best. Example: with the current width at 1024, a 1024-wide
  // candidate replaces an 800-wide best.
  if (AnyWidth(wanted) && Distance(candidate.dmPelsWidth, current.dmPelsWidth) <
                              Distance(best.dmPelsWidth, current.dmPelsWidth)) {
    return true;
  }
  if (AnyHeight(wanted) && Distance(candidate.dmPelsHeight, current.dmPelsHeight) <
                               Distance(best.dmPelsHeight, current.dmPelsHeight)) {
    return true;
  }
  if (AnyColors(wanted) && Distance(candidate.dmBitsPerPel, current.dmBitsPerPel) <
                               Distance(best.dmBitsPerPel, current.dmBitsPerPel)) {
    return true;
  }
  // When no rate is demanded, the lower rate wins the last tie.
  return wanted.refresh == 0 && candidate.dmDisplayFrequency < best.dmDisplayFrequency;
}

// Switching to the mode the display is already in changes nothing.
bool IsCurrentMode(const DEVMODEA& mode) {
  // Only size and depth are compared, so a mode that differs only in refresh rate counts as the
  // current one.
  const DEVMODEA current = CurrentDevMode();
  return mode.dmPelsWidth == current.dmPelsWidth && mode.dmPelsHeight == current.dmPelsHeight &&
         mode.dmBitsPerPel == current.dmBitsPerPel;
}

bool DisplayChangeEnabled() {
  std::uint16_t enabled = 1;
  configGetBool(nullptr, "Graphics", "fEnableDisplayChange", &enabled);
  return enabled != 0;
}

// The best mode the display offers for the demand, or the current mode when
// it qualifies; nothing when neither does. DirectDraw is not offered, so
// the system's own mode list is what is searched.
std::optional<DEVMODEA> SearchMode(const GfxDisplayMode& wanted) {
  const DEVMODEA current = CurrentDevMode();
  const bool allAny = AnyWidth(wanted) && AnyHeight(wanted) && AnyColors(wanted) && wanted.palettized == 0;
  std::optional<DEVMODEA> best;
  // When every dimension is open and no palette is demanded, or when fEnableDisplayChange is off,
  // no modes are enumerated and only the current mode is tested.
  if (DisplayChangeEnabled() && !allAny) {
    DEVMODEA candidate{};
    candidate.dmSize = sizeof(DEVMODEA);
    for (DWORD number = 0; EnumDisplaySettingsA(nullptr, number, &candidate); ++number) {
      // CDS_TEST asks whether the system would accept the switch without making it, so a mode it
      // would refuse never becomes best.
      if (ChangeDisplaySettingsA(&candidate, CDS_TEST | CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) continue;
      if (!Qualifies(candidate, wanted, true)) continue;
      if (!best || Better(candidate, *best, wanted, current)) best = candidate;
    }
  }
  // The current mode is the fallback only when no enumerated mode qualified.
  if (!best && Qualifies(current, wanted, true)) best = current;
  return best;
}

}  // namespace
}  // namespace vorlak::gfx

using namespace vorlak::gfx;

std::uint16_t gfxCapDepth(std::uint32_t bitsPerPixel) {
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(bitsPerPixel, 24));
}

std::uint16_t gfxGetScreenDepth() { return State().screenDepth; }

GfxErr gfxGetDisplayMode(GfxDisplayMode* mode) {
  if (mode == nullptr) return SetError(kGfxErrNotSupported);
  ToDisplayMode(CurrentDevMode(), mode);
  return SetError(0);
}

// Returns kGfxFailed for a null mode, 0 when nothing qualifies, and 1 when a mode was found. In
// that last case *mode is overwritten with the found mode's actual values.
std::uint16_t gfxCheckDisplayMode(GfxDisplayMode* mode, std::uint16_t search) {
  if (mode == nullptr) {
    SetError(kGfxErrNotSupported);
    return kGfxFailed;
  }
  std::optional<DEVMODEA> found;
  if (search != 0) {
    found = SearchMode(*mode);
  } else if (const DEVMODEA current = CurrentDevMode(); Qualifies(current, *mode, false)) {
    found = current;
  }
  SetError(0);
  if (!found) return 0;
  ToDisplayMode(*found, mode);
  return 1;
}

std::uint16_t gfxSetDisplayMode(GfxDisplayMode* mode) {
  if (mode == nullptr) {
    SetError(kGfxErrNotSupported);
    return kGfxFailed;
  }
  std::optional<DEVMODEA> found = SearchMode(*mode);
  if (!found) {
    SetError(0);
    return 0;
  }
  // A refused switch leaves the display in its old mode: saying that the
  // mode was set would leave the caller drawing for the wrong display.
  found->dmFields |= DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  // No switch is made when size and depth already match, so a start with everything left open
  // changes nothing on the display.
  if (!IsCurrentMode(*found) && ChangeDisplaySettingsA(&*found, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
    SetError(kGfxErrGdiFailed);
    return kGfxFailed;
  }
  ToDisplayMode(*found, mode);
  SetError(0);
  return 1;
}

