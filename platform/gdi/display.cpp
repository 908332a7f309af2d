// The emulated display's mode and screen, GetDeviceCaps and the display
// settings calls. The display starts at the real display's size (640 x 480
// headless) and offers that size besides its own; mode changes are recorded
// for tests. The real display keeps its mode: the desktop shows the emulated
// screen on it scaled (desktop/screen_fit.h).
#include "gdi/display.h"
#include "win/kernel.h"
#include "win/user.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "desktop/desktop.h"
#include "gdi/gdi_objects.h"
#include "gdi/printer_device.h"
#include "gdi/system_palette.h"
#include "platform/testing/display.h"
#include "win/gdi.h"

namespace platform::gdi {
namespace {

constexpr int kRefreshHz = 60;
constexpr SIZE kOfferedSizes[] = {{640, 480}, {800, 600}, {1024, 768}};
constexpr int kOfferedDepths[] = {8, 16, 24, 32};  // the shallowest first
// A real display that shows fewer bits than this cannot show the screen's
// colours: the display offers it no deeper mode than its palette one.
constexpr int kLeastDirectColourBits = 15;

struct DisplayState {
  DisplayMode mode;
  // The user's own display size: the mode the program finds at start.
  SIZE userSize{640, 480};
  // The deepest mode offered: what the real display can show.
  int deepestBits = 32;
  // The display the environment names cannot be reached: there is no
  // display device to read or offer modes of.
  bool unreachable = false;
  std::uint64_t generation = 1;
  Surface screen;
  std::vector<test_hooks::DisplayModeChange> changes;
  bool refuseNextChange = false;  // testing: the next change fails as a driver might
  int screenPins = 0;             // ScreenPins alive
};

// The fixed colours of a 16-colour display, by device index: the dark
// colours, grey, then their bright forms.
constexpr RGBQUAD kSixteenColours[16] = {
    {0, 0, 0, 0},       {0, 0, 0x80, 0},    {0, 0x80, 0, 0},    {0, 0x80, 0x80, 0},
    {0x80, 0, 0, 0},    {0x80, 0, 0x80, 0}, {0x80, 0x80, 0, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0x80, 0x80, 0x80, 0}, {0, 0, 0xFF, 0}, {0, 0xFF, 0, 0},    {0, 0xFF, 0xFF, 0},
    {0xFF, 0, 0, 0},    {0xFF, 0, 0xFF, 0}, {0xFF, 0xFF, 0, 0}, {0xFF, 0xFF, 0xFF, 0}};

Surface MakeSurfaceForMode(const DisplayMode& mode, int width, int height, int rowAlignment = 4) {
  const int bits = mode.bitsPerPixel;
  // The monochrome and 16-colour displays (tests only): 1 is white.
  if (bits == 1 || bits == 4) {
    Surface surface = MakeSurface(width, height, bits, rowAlignment);
    if (bits == 1) surface.colours = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{0xFF, 0xFF, 0xFF, 0}};
    else surface.colours.assign(std::begin(kSixteenColours), std::end(kSixteenColours));
    return surface;
  }
  // Both 16-bit depths are laid out 5-5-5, as the engine's own 16-bit
  // pictures are, so copying them to the screen moves rows unchanged.
  Surface surface = MakeSurface(width, height, bits == 15 ? 16 : bits, rowAlignment);
  if (bits == 8) surface.usesSystemPalette = true;
  if (bits == 16 && mode.fiveSixFive) SetRgbMasks(surface, 0xF800, 0x07E0, 0x001F);
  return surface;
}

DisplayState& State() {
  static DisplayState state = [] {
    DisplayState s;
    int width = 0;
    int height = 0;
    int bits = 0;
    if (platform::desktop::RealDisplayMode(&width, &height, &bits)) {
      s.userSize = SIZE{width, height};
      s.mode.width = width;
      s.mode.height = height;
      // An 8-bit X display: the program finds a palette display that
      // offers nothing deeper, as a 256-colour monitor would.
      if (bits < kLeastDirectColourBits) s.deepestBits = 8;
      s.mode.bitsPerPixel = std::min(s.mode.bitsPerPixel, s.deepestBits);
    } else {
      s.unreachable = platform::desktop::DisplayUnreachable();
    }
    s.screen = MakeSurfaceForMode(s.mode, s.mode.width, s.mode.height);
    return s;
  }();
  return state;
}

// What a program sees of the depth: the 5-5-5 mode reads as 16 bits.
int ReportedBits(int bitsPerPixel) { return bitsPerPixel == 15 ? 16 : bitsPerPixel; }

// The user's own mode: their display's size at the depth it shows.
DisplayMode UserMode() {
  const DisplayState& state = State();
  return DisplayMode{state.userSize.cx, state.userSize.cy, std::min(DisplayMode{}.bitsPerPixel, state.deepestBits)};
}

}  // namespace

DisplayMode CurrentDisplayMode() { return State().mode; }

DisplayMode ReadDisplayMode() {
  auto lock = LockGdi();
  return State().mode;
}
std::uint64_t DisplayGeneration() { return State().generation; }
Surface& ScreenSurface() { return State().screen; }

bool IsOfferedMode(const DisplayMode& mode) {
  const SIZE user = State().userSize;
  bool sizeOffered = user.cx == mode.width && user.cy == mode.height;
  for (const SIZE& size : kOfferedSizes) {
    sizeOffered = sizeOffered || (size.cx == mode.width && size.cy == mode.height);
  }
  const int b = mode.bitsPerPixel;
  return sizeOffered && (b == 1 || b == 4 || b == 8 || b == 15 || b == 16 || b == 24 || b == 32) &&
         b <= State().deepestBits && (!mode.fiveSixFive || b == 16);
}

bool SwitchDisplayMode(const DisplayMode& mode) {
  if (!IsOfferedMode(mode)) return false;
  DisplayState& state = State();
  const bool same = mode.width == state.mode.width && mode.height == state.mode.height &&
                    mode.bitsPerPixel == state.mode.bitsPerPixel && mode.fiveSixFive == state.mode.fiveSixFive;
  if (!same && state.screenPins > 0) return false;
  state.changes.push_back({mode.width, mode.height, mode.bitsPerPixel});
  if (same) return true;
  state.mode = mode;
  ++state.generation;
  if (mode.bitsPerPixel != 8) TheSystemPalette().use = SYSPAL_STATIC;
  state.screen = MakeDisplaySurface(mode.width, mode.height);
  return true;
}

ScreenPin::ScreenPin() {
  auto lock = LockGdi();
  ++State().screenPins;
}

ScreenPin::~ScreenPin() {
  auto lock = LockGdi();
  --State().screenPins;
}

Surface MakeDisplaySurface(int width, int height, int rowAlignment) {
  return MakeSurfaceForMode(CurrentDisplayMode(), width, height, rowAlignment);
}

namespace {

void FillDevMode(DEVMODEA* out, const DisplayMode& mode) {
  const WORD size = out->dmSize >= sizeof(DEVMODEA) || out->dmSize == 0 ? sizeof(DEVMODEA) : out->dmSize;
  std::memset(out, 0, size);
  std::memcpy(out->dmDeviceName, "DISPLAY", 8);
  out->dmSize = sizeof(DEVMODEA);
  out->dmSpecVersion = 0x0401;
  out->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  out->dmBitsPerPel = static_cast<DWORD>(ReportedBits(mode.bitsPerPixel));
  out->dmPelsWidth = static_cast<DWORD>(mode.width);
  out->dmPelsHeight = static_cast<DWORD>(mode.height);
  out->dmDisplayFrequency = kRefreshHz;
}

}  // namespace

}  // namespace platform::gdi

using namespace platform::gdi;

int GetDeviceCaps(HDC dc, int index) {
  auto lock = LockGdi();
  const DcObject* context = FindDc(dc);
  if (context == nullptr) return 0;
  if (context->printer != nullptr) return PrinterDeviceCaps(*context->printer, index);
  const DisplayMode mode = CurrentDisplayMode();
  const bool palette = mode.bitsPerPixel == 8;
  switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZSIZE: return 320;
    case VERTSIZE: return 240;
    case HORZRES:
    case DESKTOPHORZRES: return mode.width;
    case VERTRES:
    case DESKTOPVERTRES: return mode.height;
    case BITSPIXEL: return ReportedBits(mode.bitsPerPixel);
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case NUMCOLORS: return palette ? kStaticColourCount : mode.bitsPerPixel < 8 ? 1 << mode.bitsPerPixel : -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
             RC_STRETCHDIB | (palette ? RC_PALETTE : 0);
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return palette ? kSystemPaletteSize : 0;
    case NUMRESERVED: return palette ? kStaticColourCount : 0;
    case COLORRES: return palette ? 18 : 24;
    case VREFRESH: return kRefreshHz;
    default: return 0;
  }
}

BOOL EnumDisplaySettingsA(LPCSTR device, DWORD modeNumber, DEVMODEA* mode) {
  if (mode == nullptr || (device != nullptr && std::strcmp(device, "DISPLAY") != 0 &&
                          std::strcmp(device, "\\\\.\\DISPLAY1") != 0)) {
    return FALSE;
  }
  auto lock = LockGdi();
  if (State().unreachable) return FALSE;
  if (modeNumber == ENUM_CURRENT_SETTINGS) {
    FillDevMode(mode, CurrentDisplayMode());
    return TRUE;
  }
  if (modeNumber == ENUM_REGISTRY_SETTINGS) {
    FillDevMode(mode, UserMode());
    return TRUE;
  }
  const auto depths = static_cast<DWORD>(std::count_if(std::begin(kOfferedDepths), std::end(kOfferedDepths),
                                                       [](int bits) { return bits <= State().deepestBits; }));
  // The fixed sizes, then the user's own when it is none of them.
  const SIZE user = State().userSize;
  const bool userExtra = std::none_of(std::begin(kOfferedSizes), std::end(kOfferedSizes),
                                      [&](const SIZE& size) { return size.cx == user.cx && size.cy == user.cy; });
  const DWORD sizes = std::size(kOfferedSizes) + (userExtra ? 1 : 0);
  if (modeNumber >= sizes * depths) return FALSE;
  const DWORD sizeNumber = modeNumber / depths;
  const SIZE size = sizeNumber < std::size(kOfferedSizes) ? kOfferedSizes[sizeNumber] : user;
  FillDevMode(mode, DisplayMode{size.cx, size.cy, kOfferedDepths[modeNumber % depths]});
  return TRUE;
}

namespace {

BOOL TellWindow(HWND window, LPARAM mode) {
  const auto* changed = reinterpret_cast<const platform::gdi::DisplayMode*>(mode);
  const LPARAM size = MAKELONG(static_cast<WORD>(changed->width), static_cast<WORD>(changed->height));
  // The caller's own windows hear of it before the call returns; others'
  // threads are not waited for.
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
    SendMessageA(window, WM_DISPLAYCHANGE, static_cast<WPARAM>(changed->bitsPerPixel), size);
  else
    PostMessageA(window, WM_DISPLAYCHANGE, static_cast<WPARAM>(changed->bitsPerPixel), size);
  return TRUE;
}

LONG SwitchDisplay(DEVMODEA* mode, DWORD flags, platform::gdi::DisplayMode& switched) {
  auto lock = LockGdi();
  // No mode: back to the user's own.
  DisplayMode wanted = mode == nullptr ? UserMode() : CurrentDisplayMode();
  if (mode != nullptr) {
    if (mode->dmFields & DM_PELSWIDTH) wanted.width = static_cast<int>(mode->dmPelsWidth);
    if (mode->dmFields & DM_PELSHEIGHT) wanted.height = static_cast<int>(mode->dmPelsHeight);
    if (mode->dmFields & DM_BITSPERPEL) wanted.bitsPerPixel = static_cast<int>(mode->dmBitsPerPel);
    if ((mode->dmFields & DM_DISPLAYFREQUENCY) && mode->dmDisplayFrequency > 1 &&
        mode->dmDisplayFrequency != kRefreshHz) {
      return DISP_CHANGE_BADMODE;
    }
  }
  if (!IsOfferedMode(wanted)) return DISP_CHANGE_BADMODE;
  if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  if (State().refuseNextChange) {
    State().refuseNextChange = false;
    return DISP_CHANGE_FAILED;
  }
  // The screen's pixels may be held in place (a locked primary surface).
  if (!SwitchDisplayMode(wanted)) return DISP_CHANGE_FAILED;
  switched = wanted;
  return DISP_CHANGE_SUCCESSFUL;
}

}  // namespace

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
  platform::gdi::DisplayMode switched{0, 0, 0};
  const LONG result = SwitchDisplay(mode, flags, switched);
  // Told outside the drawing lock: window procedures draw.
  if (result == DISP_CHANGE_SUCCESSFUL && switched.bitsPerPixel != 0) {
    EnumWindows(TellWindow, reinterpret_cast<LPARAM>(&switched));
    // Nothing of the old mode's picture stays: every window paints itself
    // again, the children in its frame (a dialog box over the program's
    // window) as well, whose surfaces a new depth has cleared.
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  return result;
}

namespace platform::test_hooks {

bool SetDisplayMode(int width, int height, int bitsPerPixel) {
  auto lock = LockGdi();
  return SwitchDisplayMode(DisplayMode{width, height, bitsPerPixel});
}

bool SetDisplayMode565(int width, int height) {
  auto lock = LockGdi();
  return SwitchDisplayMode(DisplayMode{width, height, 16, true});
}

const std::vector<DisplayModeChange>& DisplayModeChanges() {
  auto lock = LockGdi();
  return State().changes;
}

void RefuseNextDisplayChange() {
  auto lock = LockGdi();
  State().refuseNextChange = true;
}

void ClearDisplayModeChanges() {
  auto lock = LockGdi();
  State().changes.clear();
}

}  // namespace platform::test_hooks
