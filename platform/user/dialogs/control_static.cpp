// Static controls: text, wrapped at word breaks to the control's width
// (left, centred or right), or an icon (SS_ICON).
#include <cstdlib>

#include "user/dialogs/controls.h"
#include "user/dialogs/dialog_records.h"
#include "user/painting/icon_drawing.h"
#include "user/painting/ui_drawing.h"

namespace platform::user {
namespace {

// The low four bits of the style pick the static's kind. Paint compares them with SS_ICON,
// SS_CENTER and SS_RIGHT, and any other kind draws left-aligned text.
DWORD Kind(HWND control) { return static_cast<DWORD>(GetWindowLongPtrA(control, GWL_STYLE)) & 0xF; }


// The icon's id from its text ("#128" or "128"); 0 for none.
int IconId(const std::string& text) {
  // A leading '#' is skipped, so "#128" and "128" both parse from the digits. An empty text parses
  // from its terminator.
  const char* digits = text.c_str() + (text.empty() || text[0] != '#' ? 0 : 1);
  char* end = nullptr;
  const long id = std::strtol(digits, &end, 10);
  // The rest of the text must be consumed entirely and the value must lie in 1..0xFFFF. For
  // example, "12a" stops at 'a', and "0" and "70000" are out of range, so each gives 0.
  return end != digits && *end == '\0' && id > 0 && id <= 0xFFFF ? static_cast<int>(id) : 0;
}

// GWL_USERDATA caches the handle. STM_SETICON sets it, an earlier load here fills it, and
// WM_SETTEXT on an SS_ICON control clears it so the new text loads again.
HICON IconOf(HWND control) {
  if (auto icon = reinterpret_cast<HICON>(GetWindowLongPtrA(control, GWL_USERDATA)); icon != nullptr) return icon;
  const int id = IconId(ControlText(control));
  const auto dialog = DialogRecordOf(GetParent(control));
  // No load is tried without an id, without the parent's dialog record (which supplies the module)
  // or for an id of kIconHand or more.
  if (id == 0 || !dialog || id >= kIconHand) return nullptr;
  HICON icon = LoadIconA(dialog->instance, MAKEINTRESOURCEA(static_cast<WORD>(id)));
  // A failed load stores null, so the next call tries again.
  SetWindowLongPtrA(control, GWL_USERDATA, reinterpret_cast<LONG_PTR>(icon));
  return icon;
}

void Paint(HWND control) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(control, &paint);
  if (dc == nullptr) return;
  RECT rect{};
  GetClientRect(control, &rect);
  // The background is filled here because WM_ERASEBKGND returns 1 without erasing anything.
  ui::Fill(dc, rect, COLOR_BTNFACE);
  const std::string text = ControlText(control);
  if (Kind(control) == SS_ICON) {
    // The module's or the set icon is drawn only when DrawSymbolAt draws nothing for the id.
    if (!DrawSymbolAt(dc, 0, 0, IconId(text))) {
      if (HICON icon = IconOf(control); icon != nullptr) DrawIconAt(dc, 0, 0, icon);
    }
  } else {
    ui::UiTextScope scope(dc);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    int y = 0;
    // WM_ENABLE invalidates the control, so the text turns grey or back on the next paint.
    const COLORREF colour = GetSysColor(IsWindowEnabled(control) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    const bool prefix = (GetWindowLongPtrA(control, GWL_STYLE) & SS_NOPREFIX) == 0;
    for (const std::string& line : ui::WrapText(dc, text, rect.right)) {
      SIZE size{0, 0};
      if (!line.empty()) GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &size);
      // The width that drives alignment comes from the same measure as the drawing branch below.
      // For example, centring a 40-pixel line in a 100-pixel control gives x = 30. A line wider
      // than the control gives a negative x for centre or right.
      const int width = prefix ? ui::MeasureText(dc, line).cx : size.cx;
      int x = 0;
      if (Kind(control) == SS_CENTER) x = (rect.right - width) / 2;
      if (Kind(control) == SS_RIGHT) x = rect.right - width;
      if (prefix) {
        ui::DrawMnemonicText(dc, x, y, line, colour);
      } else if (!line.empty()) {
        SetTextColor(dc, colour);
        TextOutA(dc, x, y, line.c_str(), static_cast<int>(line.size()));
      }
      // Empty lines still advance a row, so blank lines keep their height.
      y += metrics.tmHeight;
    }
  }
  EndPaint(control, &paint);
}

}  // namespace

LRESULT StaticProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(control);
      return 0;
    case WM_ERASEBKGND:
      // Returning 1 reports the background erased. Paint fills it itself, which is also why the
      // invalidations below pass FALSE.
      return 1;
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcA(control, message, wParam, lParam);
      if (Kind(control) == SS_ICON) SetWindowLongPtrA(control, GWL_USERDATA, 0);
      InvalidateRect(control, nullptr, FALSE);
      return result;
    }
    case WM_ENABLE:
      InvalidateRect(control, nullptr, FALSE);
      return 0;
    case STM_SETICON: {
      // wParam is the new icon handle. The old stored value is returned, whether it was set
      // earlier or loaded from the text.
      const LONG_PTR previous = SetWindowLongPtrA(control, GWL_USERDATA, static_cast<LONG_PTR>(wParam));
      InvalidateRect(control, nullptr, FALSE);
      return previous;
    }
    case STM_GETICON:
      // An icon may be loaded from the text here if none is stored yet.
      return reinterpret_cast<LRESULT>(IconOf(control));
    case WM_GETDLGCODE:
      // With DLGC_STATIC, the dialog's mnemonic handling treats this control as a label that
      // passes the focus to the next non-static control.
      return DLGC_STATIC;
    default:
      return DefWindowProcA(control, message, wParam, lParam);
  }
}

}  // namespace platform::user
