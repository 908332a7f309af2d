/*
 * Implements IDirectDraw and IDirectDraw2 over a Device record held by shared_ptr, which the
 * surfaces it makes can keep after this object is deleted. SetCooperativeLevel must succeed before
 * CreateSurface or SetDisplayMode; SetDisplayMode saves the first mode it replaces in the Device,
 * and RestoreDisplayMode or the final Release takes it out and switches back. Device fields are
 * read and written under LockDirectDraw, which is released before display changes and enumeration
 * callbacks, since those reach windows or caller code. Most entry points first ask
 * TakeInjectedFailure under their own name for a forced result.
 */
#include "ddraw/direct_draw.h"

#include <new>

#include "ddraw/clipper.h"
#include "ddraw/driver.h"
#include "ddraw/pixel_format.h"
#include "ddraw/surface_factory.h"
#include "ddraw/vertical_blank.h"
#include "gdi/gdi_objects.h"
#include "kernel/time/clock.h"
#include "win/user.h"

namespace platform::ddraw {
namespace {

constexpr DWORD kRefreshHz = 60;
constexpr DWORD kVideoMemoryBytes = 8u << 20;
// Any flag outside this set makes ValidLevel refuse the call.
constexpr DWORD kKnownLevels =
    DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_NOWINDOWCHANGES | DDSCL_NORMAL | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX;

bool ValidLevel(HWND window, DWORD flags) {
  if ((flags & ~kKnownLevels) != 0) return false;
  const bool normal = (flags & DDSCL_NORMAL) != 0;
  const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
  const bool fullScreen = (flags & DDSCL_FULLSCREEN) != 0;
  // Exactly one of NORMAL and EXCLUSIVE, with FULLSCREEN present exactly when EXCLUSIVE is:
  // FULLSCREEN|EXCLUSIVE passes, EXCLUSIVE alone fails, and NORMAL|FULLSCREEN fails on the second
  // test.
  if (normal == exclusive || exclusive != fullScreen) return false;
  // Taking the display needs a window to hand it back to; a normal level may
  // name none.
  if (window == nullptr) return normal;
  // A named window must still exist, for either level.
  return IsWindow(window) != FALSE;
}

// Switches the emulated display as ChangeDisplaySettingsA does, so that
// the change is recorded and every window hears of it.
HRESULT ChangeDisplay(const gdi::DisplayMode& mode) {
  DEVMODEA devMode{};
  devMode.dmSize = sizeof devMode;
  devMode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  devMode.dmPelsWidth = static_cast<DWORD>(mode.width);
  devMode.dmPelsHeight = static_cast<DWORD>(mode.height);
  devMode.dmBitsPerPel = static_cast<DWORD>(mode.bitsPerPixel);
  // A bad mode maps to DDERR_INVALIDMODE; every other failure becomes DDERR_UNSUPPORTEDMODE.
  switch (ChangeDisplaySettingsA(&devMode, 0)) {
    case DISP_CHANGE_SUCCESSFUL: return DD_OK;
    case DISP_CHANGE_BADMODE: return DDERR_INVALIDMODE;
    default: return DDERR_UNSUPPORTEDMODE;
  }
}

}  // namespace

DirectDraw::DirectDraw() : device_(std::make_shared<Device>()) {}

HRESULT DirectDraw::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  if (auto failure = TakeInjectedFailure("QueryInterface")) return *failure;
  if (iid == IID_IUnknown || iid == IID_IDirectDraw) return com::GiveInterface<IDirectDraw>(this, object);
  if (iid == IID_IDirectDraw2) return com::GiveInterface<IDirectDraw2>(this, object);
  return E_NOINTERFACE;
}

ULONG DirectDraw::AddRef() { return refs_.Add(); }

ULONG DirectDraw::Release() {
  const ULONG left = refs_.Drop();
  if (left != 0) return left;
  {
    auto lock = LockDirectDraw();
    // Marked dead under the lock before the mode is put back and the object deleted, so surfaces
    // still holding the Device refuse their calls from here on.
    device_->alive = false;
  }
  // Called with no lock held, since the switch notifies windows.
  PutBackDisplayMode();
  delete this;
  return 0;
}

void DirectDraw::PutBackDisplayMode() {
  std::optional<gdi::DisplayMode> before;
  {
    auto lock = LockDirectDraw();
    // Swapping empties the saved mode under the lock, so a later RestoreDisplayMode or Release
    // finds nothing and does not switch again.
    before.swap(device_->modeBeforeChange);
  }
  if (before) ChangeDisplay(*before);
}

HRESULT DirectDraw::CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) {
  if (auto failure = TakeInjectedFailure("CreateClipper")) return *failure;
  // Here the injected failure comes before the null check, so a forced result leaves *clipper
  // unwritten.
  if (clipper == nullptr) return DDERR_INVALIDPARAMS;
  *clipper = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  if (flags != 0) return DDERR_INVALIDPARAMS;
  // Nothing of this object or its Device goes into the clipper; it only limits blits once SetHWnd
  // gives it a window.
  auto* made = new (std::nothrow) Clipper;
  if (made == nullptr) return DDERR_OUTOFMEMORY;
  *clipper = made;
  return DD_OK;
}

HRESULT DirectDraw::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, IUnknown* outer) {
  if (auto failure = TakeInjectedFailure("CreateSurface")) return *failure;
  if (surface == nullptr) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
  // The lock stays held through CreateSurfaceFor, so the level check and the creation see the same
  // Device state.
  auto lock = LockDirectDraw();
  if (device_->cooperativeLevel == 0) return DDERR_NOCOOPERATIVELEVELSET;
  return CreateSurfaceFor(device_, *desc, surface);
}

HRESULT DirectDraw::GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) {
  if (auto failure = TakeInjectedFailure("GetCaps")) return *failure;
  if (driverCaps == nullptr && emulationCaps == nullptr) return DDERR_INVALIDPARAMS;
  // Both structs are size-checked before either is filled, so a bad second one leaves the first
  // unwritten.
  for (const DDCAPS* caps : {driverCaps, emulationCaps}) {
    if (caps != nullptr && caps->dwSize != sizeof(DDCAPS)) return DDERR_INVALIDPARAMS;
  }
  if (driverCaps != nullptr) FillDriverCaps(driverCaps, false);
  if (emulationCaps != nullptr) FillDriverCaps(emulationCaps, true);
  return DD_OK;
}

HRESULT DirectDraw::GetDisplayMode(DDSURFACEDESC* desc) {
  if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
  // Reads the live screen under the GDI lock; the refresh rate is always the fixed 60 Hz.
  auto lock = gdi::LockGdi();
  const gdi::Surface& screen = gdi::ScreenSurface();
  *desc = DDSURFACEDESC{};
  desc->dwSize = sizeof(DDSURFACEDESC);
  desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
  desc->dwWidth = static_cast<DWORD>(screen.width);
  desc->dwHeight = static_cast<DWORD>(screen.height);
  desc->lPitch = screen.stride;
  desc->dwRefreshRate = kRefreshHz;
  desc->ddpfPixelFormat = PixelFormatOf(screen);
  return DD_OK;
}

namespace {

// A mode as the display would be in it: its size, pitch and pixel format.
DDSURFACEDESC ModeDescription(const DEVMODEA& mode) {
  // This surface carries no pixels; it exists only to derive the pitch and pixel format: 5-5-5
  // masks at 16 bits, 8-8-8 masks at 24 bits and above.
  gdi::Surface pixels;
  pixels.width = static_cast<int>(mode.dmPelsWidth);
  pixels.bitsPerPixel = static_cast<int>(mode.dmBitsPerPel);
  if (pixels.bitsPerPixel == 16) gdi::SetRgbMasks(pixels, 0x7C00, 0x03E0, 0x001F);
  if (pixels.bitsPerPixel >= 24) gdi::SetRgbMasks(pixels, 0xFF0000, 0x00FF00, 0x0000FF);
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof(DDSURFACEDESC);
  desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
  desc.dwWidth = mode.dmPelsWidth;
  desc.dwHeight = mode.dmPelsHeight;
  desc.lPitch = gdi::RowBytes(pixels.width, pixels.bitsPerPixel, 4);
  desc.dwRefreshRate = kRefreshHz;
  desc.ddpfPixelFormat = PixelFormatOf(pixels);
  return desc;
}

bool MatchesFilter(const DDSURFACEDESC& mode, const DDSURFACEDESC* filter) {
  if (filter == nullptr) return true;
  // A filter field counts only when its DDSD flag is set, and the pixel format compares bit count
  // alone; a filter of width 640 and 16 bits passes every 640-wide 16-bit mode of any height.
  if ((filter->dwFlags & DDSD_WIDTH) != 0 && filter->dwWidth != mode.dwWidth) return false;
  if ((filter->dwFlags & DDSD_HEIGHT) != 0 && filter->dwHeight != mode.dwHeight) return false;
  if ((filter->dwFlags & DDSD_REFRESHRATE) != 0 && filter->dwRefreshRate != mode.dwRefreshRate) return false;
  return (filter->dwFlags & DDSD_PIXELFORMAT) == 0 ||
         filter->ddpfPixelFormat.dwRGBBitCount == mode.ddpfPixelFormat.dwRGBBitCount;
}

}  // namespace

HRESULT DirectDraw::EnumDisplayModes(DWORD flags, DDSURFACEDESC* filter, void* context,
                                     LPDDENUMMODESCALLBACK callback) {
  if (auto failure = TakeInjectedFailure("EnumDisplayModes")) return *failure;
  // DDEDM_REFRESHRATES is the only flag accepted, and it changes nothing, since each mode reports
  // 60 Hz.
  if (callback == nullptr || (flags & ~DDEDM_REFRESHRATES) != 0 ||
      (filter != nullptr && filter->dwSize != sizeof(DDSURFACEDESC))) {
    return DDERR_INVALIDPARAMS;
  }
  // The callback may call back into DirectDraw, so no lock is held.
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  // Mode numbers rise until EnumDisplaySettingsA returns false; a cancelling callback ends the
  // loop early and the call still returns DD_OK.
  for (DWORD number = 0; EnumDisplaySettingsA(nullptr, number, &mode); ++number) {
    DDSURFACEDESC desc = ModeDescription(mode);
    if (!MatchesFilter(desc, filter)) continue;
    if (callback(&desc, context) == DDENUMRET_CANCEL) break;
  }
  return DD_OK;
}

HRESULT DirectDraw::SetCooperativeLevel(HWND window, DWORD flags) {
  if (auto failure = TakeInjectedFailure("SetCooperativeLevel")) return *failure;
  if (!ValidLevel(window, flags)) return DDERR_INVALIDPARAMS;
  auto lock = LockDirectDraw();
  // A later call simply replaces the earlier window and level.
  device_->window = window;
  device_->cooperativeLevel = flags;
  RecordCooperativeLevel(window, flags);
  return DD_OK;
}

HRESULT DirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) {
  // The refresh rate is always passed as zero, and the five-argument form never reads it.
  return SetDisplayMode(width, height, bitsPerPixel, 0, 0);
}

HRESULT DirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD, DWORD flags) {
  if (auto failure = TakeInjectedFailure("SetDisplayMode")) return *failure;
  if (flags != 0) return DDERR_INVALIDPARAMS;
  const gdi::DisplayMode wanted{static_cast<int>(width), static_cast<int>(height), static_cast<int>(bitsPerPixel)};
  // The bounds are checked on the DWORD inputs, so a width of 0x10000 is refused as
  // DDERR_INVALIDMODE before the int copy in wanted is offered to IsOfferedMode.
  if (width > 0xFFFF || height > 0xFFFF || bitsPerPixel > 32 || !gdi::IsOfferedMode(wanted)) {
    return DDERR_INVALIDMODE;
  }
  {
    auto lock = LockDirectDraw();
    if (device_->cooperativeLevel == 0) return DDERR_NOCOOPERATIVELEVELSET;
    // A locked primary surface points into the screen a mode change replaces.
    if (device_->lockedSurfaces > 0) return DDERR_SURFACEBUSY;
    // Only the first change saves a mode: going from 640x480 to 800x600 and then to 1024x768 keeps
    // 640x480 as the mode to put back.
    if (!device_->modeBeforeChange) device_->modeBeforeChange = gdi::ReadDisplayMode();
  }
  // Windows hear of the change, so no DirectDraw lock is held meanwhile.
  return ChangeDisplay(wanted);
}

HRESULT DirectDraw::RestoreDisplayMode() {
  // Returns DD_OK whether or not a mode was saved or the switch back succeeded.
  PutBackDisplayMode();
  return DD_OK;
}

HRESULT DirectDraw::GetVerticalBlankStatus(BOOL* inBlank) {
  if (auto failure = TakeInjectedFailure("GetVerticalBlankStatus")) return *failure;
  if (inBlank == nullptr) return DDERR_INVALIDPARAMS;
  if (!VerticalBlankAvailable()) return DDERR_UNSUPPORTED;
  *inBlank = InVerticalBlank(clock::NowMs()) ? TRUE : FALSE;
  return DD_OK;
}

HRESULT DirectDraw::WaitForVerticalBlank(DWORD flags, HANDLE event) {
  if (auto failure = TakeInjectedFailure("WaitForVerticalBlank")) return *failure;
  if (event != nullptr) return DDERR_INVALIDPARAMS;
  if (!VerticalBlankAvailable()) return DDERR_UNSUPPORTED;
  // BLOCKBEGIN waits until the next blank starts; BLOCKEND waits until one tick past that start.
  const std::uint32_t start = NextBlankStart(clock::NowMs());
  switch (flags) {
    case DDWAITVB_BLOCKBEGIN: WaitForClock(start); return DD_OK;
    case DDWAITVB_BLOCKEND: WaitForClock(start + 1); return DD_OK;
    case DDWAITVB_BLOCKBEGINEVENT: return DDERR_UNSUPPORTED;
    default: return DDERR_INVALIDPARAMS;
  }
}

// Reports the fixed 8 << 20 = 8,388,608 bytes as both total and free; the contents of caps are
// never read.
HRESULT DirectDraw::GetAvailableVidMem(DDSCAPS* caps, DWORD* total, DWORD* free) {
  if (caps == nullptr) return DDERR_INVALIDPARAMS;
  if (total != nullptr) *total = kVideoMemoryBytes;
  if (free != nullptr) *free = kVideoMemoryBytes;
  return DD_OK;
}

}  // namespace platform::ddraw
