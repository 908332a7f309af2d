// GetSysColor and SetSysColors over the standard desktop colour scheme.
#include <array>

#include "gdi/gdi_objects.h"

namespace {

// The array is indexed by the COLOR_ constants from 0 up to COLOR_INFOBK, in the order listed
// below.
constexpr int kColourCount = COLOR_INFOBK + 1;

std::array<COLORREF, kColourCount>& Colours() {
  // A function-local static, built on first call and shared by both functions below; changes last
  // for the life of the process.
  static std::array<COLORREF, kColourCount> colours = {
      RGB(192, 192, 192),  // COLOR_SCROLLBAR
      RGB(0, 128, 128),    // COLOR_BACKGROUND
      RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
      RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
      RGB(192, 192, 192),  // COLOR_MENU
      RGB(255, 255, 255),  // COLOR_WINDOW
      RGB(0, 0, 0),        // COLOR_WINDOWFRAME
      RGB(0, 0, 0),        // COLOR_MENUTEXT
      RGB(0, 0, 0),        // COLOR_WINDOWTEXT
      RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
      RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
      RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
      RGB(128, 128, 128),  // COLOR_APPWORKSPACE
      RGB(0, 0, 128),      // COLOR_HIGHLIGHT
      RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
      RGB(192, 192, 192),  // COLOR_BTNFACE
      RGB(128, 128, 128),  // COLOR_BTNSHADOW
      RGB(128, 128, 128),  // COLOR_GRAYTEXT
      RGB(0, 0, 0),        // COLOR_BTNTEXT
      RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
      RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
      RGB(0, 0, 0),        // COLOR_3DDKSHADOW
      RGB(223, 223, 223),  // COLOR_3DLIGHT
      RGB(0, 0, 0),        // COLOR_INFOTEXT
      RGB(255, 255, 225),  // COLOR_INFOBK
  };
  return colours;
}

}  // namespace

DWORD GetSysColor(int index) {
  auto lock = platform::gdi::LockGdi();
  // An index out of range yields 0 rather than an error.
  return index >= 0 && index < kColourCount ? Colours()[static_cast<std::size_t>(index)] : 0;
}

BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colours) {
  // Bad arguments are rejected before the lock is taken. A count of 0 succeeds with null arrays.
  if (count < 0 || (count > 0 && (indexes == nullptr || colours == nullptr))) return FALSE;
  auto lock = platform::gdi::LockGdi();
  for (int i = 0; i < count; ++i) {
    // Every index is checked before any is written, so one bad index leaves every colour
    // unchanged.
    if (indexes[i] < 0 || indexes[i] >= kColourCount) return FALSE;
  }
  // The top byte is cleared, so only the plain RGB part is stored.
  for (int i = 0; i < count; ++i) Colours()[static_cast<std::size_t>(indexes[i])] = colours[i] & 0xFFFFFF;
  return TRUE;
}
