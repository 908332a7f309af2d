// Display modes: reading the current one, testing a demand against a mode,
// searching the modes the display offers, and switching.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "config/config.h"
#include "gfx/directdraw/directdraw.h"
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
  mode.dmBitsPerPel = static_cast<DWORD>(GetDeviceCaps(ic.get(), PLANES) * GetDeviceCaps(ic.get(), BITSPIXEL));
  mode.dmPelsWidth = static_cast<DWORD>(GetDeviceCaps(ic.get(), HORZRES));
  mode.dmPelsHeight = static_cast<DWORD>(GetDeviceCaps(ic.get(), VERTRES));
  if (gOsSystemInfo.windowsVersion >= kVersionWithRefresh) {
    const int refresh = GetDeviceCaps(ic.get(), VREFRESH);
    if (refresh > 1) {
      mode.dmDisplayFrequency = static_cast<DWORD>(refresh);
      mode.dmFields |= DM_DISPLAYFREQUENCY;
    }
  }
  return mode;
}

std::uint32_t ColorsOf(DWORD bits) { return 1u << gfxCapDepth(bits); }
bool HasRefresh(const DEVMODEA& mode) { return (mode.dmFields & DM_DISPLAYFREQUENCY) != 0; }

void ToDisplayMode(const DEVMODEA& from, GfxDisplayMode* to) {
  to->width = static_cast<std::uint16_t>(from.dmPelsWidth);
  to->height = static_cast<std::uint16_t>(from.dmPelsHeight);
  to->colors = ColorsOf(from.dmBitsPerPel);
  to->palettized = from.dmBitsPerPel == 8 ? 1 : 0;
  to->refresh = HasRefresh(from) ? from.dmDisplayFrequency : 0;
}

bool AnyWidth(const GfxDisplayMode& m) { return m.width == GfxDisplayMode::kAnySize; }
bool AnyHeight(const GfxDisplayMode& m) { return m.height == GfxDisplayMode::kAnySize; }
bool AnyColors(const GfxDisplayMode& m) { return m.colors == GfxDisplayMode::kAnyColors; }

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

// How a against b meets the demands made: the first demand on which they
// differ decides, the lower value winning; 0 when they tie on all. Bits
// compare as the colours they give, so 24 and 32 bits tie.
int CompareOnDemands(const DEVMODEA& a, const DEVMODEA& b, const GfxDisplayMode& wanted) {
  const int orders[] = {
      AnyWidth(wanted) ? 0 : CompareLower(a.dmPelsWidth, b.dmPelsWidth),
      AnyHeight(wanted) ? 0 : CompareLower(a.dmPelsHeight, b.dmPelsHeight),
      AnyColors(wanted) ? 0 : CompareLower(gfxCapDepth(a.dmBitsPerPel), gfxCapDepth(b.dmBitsPerPel)),
      wanted.refresh == 0 ? 0 : CompareLower(a.dmDisplayFrequency, b.dmDisplayFrequency),
  };
  for (const int order : orders) {
    if (order != 0) return order;
  }
  return 0;
}

// Whether candidate replaces best for the wanted mode, the current mode
// breaking ties on the demands left open.
bool Better(const DEVMODEA& candidate, const DEVMODEA& best, const GfxDisplayMode& wanted,
            const DEVMODEA& current) {
  if (const int order = CompareOnDemands(candidate, best, wanted); order != 0) return order < 0;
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
  return wanted.refresh == 0 && candidate.dmDisplayFrequency < best.dmDisplayFrequency;
}

// Switching to the mode the display is already in changes nothing.
bool IsCurrentMode(const DEVMODEA& mode) {
  const DEVMODEA current = CurrentDevMode();
  return mode.dmPelsWidth == current.dmPelsWidth && mode.dmPelsHeight == current.dmPelsHeight &&
         mode.dmBitsPerPel == current.dmBitsPerPel;
}

bool DisplayChangeEnabled() {
  std::uint16_t enabled = 1;
  configGetBool(nullptr, "Graphics", "fEnableDisplayChange", &enabled);
  return enabled != 0;
}

// A DirectDraw mode as a mode record; nothing for mode X and for formats
// other than 8-bit palette and 16- or 24-bit RGB (so never 32 bits).
std::optional<DEVMODEA> FromDirectDrawMode(const DDSURFACEDESC& mode) {
  if ((mode.ddsCaps.dwCaps & DDSCAPS_MODEX) != 0) return std::nullopt;
  const DDPIXELFORMAT& format = mode.ddpfPixelFormat;
  DWORD bits = 0;
  if ((format.dwFlags & DDPF_PALETTEINDEXED8) != 0) {
    bits = 8;
  } else if ((format.dwFlags & DDPF_RGB) != 0 && (format.dwRGBBitCount == 16 || format.dwRGBBitCount == 24)) {
    bits = format.dwRGBBitCount;
  } else {
    return std::nullopt;
  }
  DEVMODEA record{};
  record.dmSize = sizeof(DEVMODEA);
  record.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  record.dmPelsWidth = mode.dwWidth;
  record.dmPelsHeight = mode.dwHeight;
  record.dmBitsPerPel = bits;
  if (mode.dwRefreshRate != 0) {
    record.dmFields |= DM_DISPLAYFREQUENCY;
    record.dmDisplayFrequency = mode.dwRefreshRate;
  }
  return record;
}

HRESULT CollectDirectDrawMode(DDSURFACEDESC* mode, void* context) {
  if (std::optional<DEVMODEA> record = FromDirectDrawMode(*mode)) {
    static_cast<std::vector<DEVMODEA>*>(context)->push_back(*record);
  }
  return DDENUMRET_OK;
}

// The modes to choose from: DirectDraw's when it runs (a DirectDraw that
// offers none, or that failed to start for another reason than being off
// or missing, ends the search there), else the system's list, each mode
// tested with the system.
std::vector<DEVMODEA> OfferedModes() {
  std::vector<DEVMODEA> modes;
  GfxErr error = 0;
  if (IDirectDraw2* directDraw = DirectDrawStart(&error); directDraw != nullptr) {
    const HRESULT result = directDraw->EnumDisplayModes(0, nullptr, &modes, CollectDirectDrawMode);
    if (FAILED(result)) DirectDrawFailed(result);
    if (!modes.empty() || FAILED(result)) return modes;
  } else if (error != kGfxErrNotSupported) {
    return modes;
  }
  DEVMODEA candidate{};
  candidate.dmSize = sizeof(DEVMODEA);
  for (DWORD number = 0; EnumDisplaySettingsA(nullptr, number, &candidate); ++number) {
    if (ChangeDisplaySettingsA(&candidate, CDS_TEST | CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) {
      modes.push_back(candidate);
    }
  }
  return modes;
}

// The best mode the display offers for the demand, or the current mode when
// it qualifies; nothing when neither does. The current mode is kept
// whenever it qualifies and no offered mode meets the demands better, so
// asking for the mode the display is in never changes it (a 32-bit
// display reads as 24 bits, which a 24-bit mode would otherwise win).
std::optional<DEVMODEA> SearchMode(const GfxDisplayMode& wanted) {
  const DEVMODEA current = CurrentDevMode();
  const bool allAny = AnyWidth(wanted) && AnyHeight(wanted) && AnyColors(wanted) && wanted.palettized == 0;
  std::optional<DEVMODEA> best;
  if (DisplayChangeEnabled() && !allAny) {
    for (const DEVMODEA& candidate : OfferedModes()) {
      if (!Qualifies(candidate, wanted, true)) continue;
      if (!best || Better(candidate, *best, wanted, current)) best = candidate;
    }
  }
  if (Qualifies(current, wanted, true) && (!best || CompareOnDemands(*best, current, wanted) >= 0)) best = current;
  return best;
}

// The DirectDraw switch moves the main window about; what the player saw
// of it is put back: restored when it was in front and got minimized,
// hidden again when it was hidden.
GfxErr SwitchWithDirectDraw(IDirectDraw2* directDraw, const DEVMODEA& mode) {
  HWND window = osGetMainWindow();
  const bool wasInFront = window != nullptr && GetForegroundWindow() == window;
  const bool wasIconic = window != nullptr && IsIconic(window);
  const bool wasVisible = window != nullptr && IsWindowVisible(window);
  const HRESULT result = directDraw->SetDisplayMode(mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel,
                                                    (mode.dmFields & DM_DISPLAYFREQUENCY) != 0 ? mode.dmDisplayFrequency : 0,
                                                    0);
  if (window != nullptr) {
    if (wasInFront && !wasIconic && IsIconic(window)) ShowWindow(window, SW_SHOWNORMAL);
    if (!wasVisible && IsWindowVisible(window)) ShowWindow(window, SW_HIDE);
  }
  return FAILED(result) ? DirectDrawFailed(result) : 0;
}

// Switches the display: through DirectDraw when it runs, else the system;
// a DirectDraw that failed to start for another reason than being off or
// missing fails the switch.
GfxErr SwitchTo(DEVMODEA mode) {
  GfxErr error = 0;
  if (IDirectDraw2* directDraw = DirectDrawStart(&error); directDraw != nullptr) {
    return SwitchWithDirectDraw(directDraw, mode);
  }
  if (error != kGfxErrNotSupported) return error;
  mode.dmFields |= DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL ? 0 : kGfxErrGdiFailed;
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
  if (!IsCurrentMode(*found)) {
    if (const GfxErr error = SwitchTo(*found); error != 0) {
      SetError(error);
      return kGfxFailed;
    }
  }
  ToDisplayMode(*found, mode);
  SetError(0);
  return 1;
}

