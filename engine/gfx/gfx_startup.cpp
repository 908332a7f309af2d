// Starting and stopping the graphics manager, its hold on the main window
// and its share of the application's activation.
#include <cstring>

#include "config/config.h"
#include "gfx/bitmap/gfx_codecs.h"
#include "gfx/cursor/gfx_cursor_state.h"
#include "gfx/gfx_dc.h"
#include "gfx/text/gfx_font_files.h"
#include "gfx/text/gfx_font_record.h"
#include "gfx/palette/gfx_palette_record.h"
#include "gfx/palette/gfx_palette_use.h"
#include "gfx/directdraw/directdraw.h"
#include "gfx/port/port_record.h"

namespace vorlak::gfx {

// A function-local static gives one state for the process, built on first use; gfxInit and failed
// starts reset it by assignment.
GfxState& State() {
  static GfxState state;
  return state;
}

// Stores the code for gfxGetError and hands it back, so callers can write return SetError(code).
GfxErr SetError(GfxErr error) {
  State().lastError = error;
  return error;
}

bool CvPaletteInEffect() {
  constexpr std::uint16_t kVersionWithCVPalette = 0x395;
  const GfxState& state = State();
  // All three conditions must hold; otherwise colours reach the system unchanged.
  return state.screenDepth == 16 && state.enableCVPalette != 0 && gOsSystemInfo.windowsVersion >= kVersionWithCVPalette;
}

void ApplyCvPalette(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) {
  // Setting the low three bits turns 0 into 7 and 36 into 39.
  red |= 7;
  green |= 7;
  blue |= 7;
}

namespace {

constexpr std::uint16_t kVersionWithMoreSysColors = 0x395;
// These are the entries left after the static colours: 256 - 20 = 236.
constexpr int kFreeSystemEntries = kPaletteSize - kStaticColorCount;

// The palette side of activation: the system palette goes back to static
// use while another program is in front, and to no-static use (when the
// program asked for it) when it comes back.
void ApplyActiveState(std::uint16_t active) {
  GfxState& state = State();
  // A repeated notification of the same state changes nothing, so the hook and the startup call
  // can both report activation.
  if (active == state.active) return;
  if (active == 0) {
    if (ScreenInNoStaticUse()) SwitchScreenPaletteUse(SYSPAL_STATIC);
  } else if (state.paletteUse.wantNoStatic != 0) {
    SwitchScreenPaletteUse(SYSPAL_NOSTATIC);
  }
  state.active = active;
}

void ActivateHook(std::uint16_t oldState, std::uint16_t newState) {
  if (State().previousHook != nullptr) State().previousHook(oldState, newState);
  // The previous hook gets the raw values first; this manager only needs to know active or not.
  ApplyActiveState(newState != 0 ? 1 : 0);
}

bool BelongsToOtherProgram(HWND window) {
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  return thread != gOsSystemInfo.mainThreadId && osGetThreadManagerVersion(thread) == 0;
}

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  GfxState& state = State();
  if (message == WM_DISPLAYCHANGE) {
    // wParam carries the new depth in bits per pixel, and a 32-bit value is stored as 24.
    state.screenDepth = gfxCapDepth(static_cast<std::uint32_t>(wParam & 0xFFFF));
    PortsDisplayChanged();
  } else if (message == WM_PALETTEISCHANGING) {
    // wParam names the window about to realize a palette. If that window belongs to another
    // program while this one is active in no-static use, the system palette goes back to static
    // use first.
    if (state.active != 0 && BelongsToOtherProgram(reinterpret_cast<HWND>(wParam)) && ScreenInNoStaticUse()) {
      SwitchScreenPaletteUse(SYSPAL_STATIC);
    }
  }
  // Every message, handled here or not, still reaches the procedure that was installed before.
  return CallWindowProcA(state.previousProc, window, message, wParam, lParam);
}

void ReadStaticColors() {
  GfxState& state = State();
  // 25 or 21 system colours are saved, depending on the system version.
  state.paletteUse.systemColorCount = gOsSystemInfo.windowsVersion >= kVersionWithMoreSysColors ? 25 : 21;
  SaveSystemColors();
  state.reservedCount = kStaticColorCount;
  // The stock palette supplies the default static colours; PreparePaletteDisplay overwrites them
  // on a palette display.
  GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, kStaticColorCount,
                    state.staticColors.data());
}

// On a palette display: take the static colours from the system palette
// and empty its free entries, so the first realization finds them unused.
GfxErr PreparePaletteDisplay() {
  GfxState& state = State();
  WindowDc screen(nullptr);
  HDC dc = screen.get();
  // Only a palette device with 256 entries and 20 reserved ones is handled; any other makes the
  // start fail with kGfxErrNotSupported.
  if ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) == 0 || GetDeviceCaps(dc, SIZEPALETTE) != kPaletteSize ||
      GetDeviceCaps(dc, NUMRESERVED) != kStaticColorCount) {
    return kGfxErrNotSupported;
  }
  SwitchPaletteUse(dc, SYSPAL_STATIC);
  constexpr int half = kStaticColorCount / 2;
  // The static colours sit at both ends of the system palette, entries 0-9 and 246-255, and are
  // stored as one run of 20.
  GetSystemPaletteEntries(dc, 0, half, state.staticColors.data());
  GetSystemPaletteEntries(dc, kPaletteSize - half, half, state.staticColors.data() + half);
  PALETTEENTRY black[kFreeSystemEntries];
  // PC_NOCOLLAPSE makes each black entry take its own system slot instead of mapping onto an
  // existing black, so realizing fills all 236 free entries.
  for (PALETTEENTRY& entry : black) entry = {0, 0, 0, PC_NOCOLLAPSE};
  HPALETTE clearing = CreateGdiPalette(black, kFreeSystemEntries);
  if (clearing == nullptr) return kGfxErrGdiFailed;
  {
    // The inner scope selects the previous palette back before DeleteObject, so the clearing
    // palette is never deleted while it is still selected.
    PaletteSelection selection(dc, clearing, FALSE);
    RealizePalette(dc);
  }
  DeleteObject(clearing);
  return 0;
}

// Static colours at both ends, a 6 x 6 x 6 colour cube without the darkest
// and brightest levels, then twenty greys.
std::array<PaletteEntry, kPaletteSize> DefaultPaletteTable() {
  std::array<PaletteEntry, kPaletteSize> table{};
  // The cube starts after the low 10 static entries, at index 10 + 36(r-1) + 6(g-1) + (b-1), with
  // levels from 36 to 216, filling entries 10-225. The greys from 12 to 240 then fill entries
  // 226-245.
  int index = kStaticColorCount / 2;
  for (int r = 1; r <= 6; ++r) {
    for (int g = 1; g <= 6; ++g) {
      for (int b = 1; b <= 6; ++b) {
        table[index++].Set(static_cast<std::uint8_t>(36 * r), static_cast<std::uint8_t>(36 * g),
                           static_cast<std::uint8_t>(36 * b), 0);
      }
    }
  }
  for (int i = 1; i <= 20; ++i) {
    const auto grey = static_cast<std::uint8_t>(12 * i);
    table[index++].Set(grey, grey, grey, 0);
  }
  return table;
}

void ReadSettings() {
  GfxState& state = State();
  std::uint16_t flag = 0;
  configGetBool(nullptr, "Graphics", "fEnableCVPalette", &flag);
  state.enableCVPalette = flag;
  std::int32_t charSet = 1;
  // The character set defaults to 1 when the setting is absent and is limited to 0-255.
  configGetInt(nullptr, "Graphics", "nCharSet", &charSet, 0, 255);
  state.charSet = static_cast<std::uint16_t>(charSet);
}

void HoldMainWindow() {
  GfxState& state = State();
  // The hook is taken even when there is no main window, and ReleaseMainWindow gives it back in
  // either case.
  state.previousHook = osSetActivateHook(ActivateHook);
  HWND window = osGetMainWindow();
  if (window == nullptr) return;
  state.subclassedWindow = window;
  state.previousProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&MainWindowProc)));
}

void ReleaseMainWindow() {
  GfxState& state = State();
  // A window that no longer exists is not touched, but the saved procedure is still forgotten.
  if (state.subclassedWindow != nullptr && IsWindow(state.subclassedWindow)) {
    SetWindowLongPtrA(state.subclassedWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(state.previousProc));
  }
  state.subclassedWindow = nullptr;
  state.previousProc = nullptr;
  osSetActivateHook(state.previousHook);
  state.previousHook = nullptr;
}

// Everything after the display test; a failure here is undone by the caller.
GfxErr StartAfterModeTest() {
  GfxState& state = State();
  ReadStaticColors();
  {
    DisplayIc ic;
    state.screenDepth = gfxCapDepth(static_cast<std::uint32_t>(GetDeviceCaps(ic.get(), BITSPIXEL) *
                                                               GetDeviceCaps(ic.get(), PLANES)));
  }
  // On an 8-bit display, a failure to prepare the palette ends the start.
  if (state.screenDepth == 8) {
    if (const GfxErr error = PreparePaletteDisplay(); error != 0) return error;
  }
  const std::array<PaletteEntry, kPaletteSize> table = DefaultPaletteTable();
  GfxPalette* palette = gfxNewPalette(kPaletteSize, table.data());
  if (palette == nullptr) return gfxGetError();
  state.defaultPalette = CheckPalette(palette, false);
  if (const GfxErr error = MakeDefaultFont(); error != 0) return error;
  ReadSettings();
  LoadFontFiles();
  LoadCodecList();
  StartCursor();
  // The window and hook are taken near the end, so an earlier failure leaves neither for the
  // caller to undo.
  HoldMainWindow();
  state.started = 1;
  // If the program is already in front, no-static use is applied at once, instead of waiting for
  // the next activation.
  if (osIsActive() != 0) ApplyActiveState(1);
  return 0;
}

}  // namespace
}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxErr gfxGetError() { return State().lastError; }

GfxErr gfxInit(const GfxDisplayMode* wanted, std::uint16_t changeMode) {
  GfxState& state = State();
  // Every start begins from an empty state, and the fail lambda resets it again.
  state = GfxState{};
  if (wanted == nullptr) return SetError(kGfxErrModeUnavailable);
  state.starting = true;
  GfxDisplayMode saved{};
  // This records the mode in effect before the start, so it can be put back if a later step fails
  // after a switch.
  gfxGetDisplayMode(&saved);
  GfxDisplayMode mode = *wanted;
  // A start that fails lets go of DirectDraw, which the mode search or
  // switch may have started.
  const auto fail = [&state](GfxErr error) {
    DirectDrawShutdown();
    state = GfxState{};
    return SetError(error);
  };
  // With changeMode 0 only the current mode is checked; otherwise the best offered mode is
  // searched for.
  const std::uint16_t found = gfxCheckDisplayMode(&mode, changeMode);
  if (found == kGfxFailed) return fail(gfxGetError());
  if (found == 0) return fail(kGfxErrModeUnavailable);
  bool switched = false;
  if (changeMode != 0) {
    if (gfxSetDisplayMode(&mode) == kGfxFailed) return fail(gfxGetError());
    switched = true;
  }
  if (const GfxErr error = StartAfterModeTest(); error != 0) {
    // Palettes and fonts made before the failure are disposed of before fail resets the state,
    // which would otherwise lose track of them.
    DisposeAllPalettes();
    DisposeAllFonts();
    if (switched) gfxSetDisplayMode(&saved);
    return fail(error);
  }
  state.starting = false;
  return SetError(0);
}

void gfxTerm() {
  GfxState& state = State();
  // Stopping after a failed start, or with no start at all, does nothing.
  if (state.started == 0) return;
  ReleaseMainWindow();
  ApplyActiveState(0);
  StopCursor();
  // Ports hold their palettes and fonts: they go first.
  vorlak::gfx::DisposeAllPorts();
  vorlak::gfx::DirectDrawShutdown();
  DisposeAllPalettes();
  DisposeAllFonts();
  RemoveFontFiles();
  state.codecs.clear();
  // The system palette returns to static use whether or not no-static use was ever applied.
  SwitchScreenPaletteUse(SYSPAL_STATIC);
  state.started = 0;
  SetError(0);
}
