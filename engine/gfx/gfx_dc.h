// Scoped device contexts and palette selections.
#pragma once

#include "win/gdi.h"
#include "win/user.h"

namespace vorlak::gfx {

// GetDC / ReleaseDC of a window (null: the screen).
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// An information context for the display.
class DisplayIc {
 public:
  DisplayIc() : dc_(CreateICA("DISPLAY", nullptr, nullptr, nullptr)) {}
  ~DisplayIc() {
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  DisplayIc(const DisplayIc&) = delete;
  DisplayIc& operator=(const DisplayIc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// Selects a palette and selects the previous one back, as a background
// palette, when it ends.
class PaletteSelection {
 public:
  PaletteSelection(HDC dc, HPALETTE palette, BOOL background)
      : dc_(dc), previous_(SelectPalette(dc, palette, background)) {}
  ~PaletteSelection() {
    if (previous_ != nullptr) SelectPalette(dc_, previous_, TRUE);
  }
  PaletteSelection(const PaletteSelection&) = delete;
  PaletteSelection& operator=(const PaletteSelection&) = delete;

 private:
  HDC dc_;
  HPALETTE previous_;
};

}  // namespace vorlak::gfx
