// Push buttons: pressed by the mouse (released inside to click), by Space
// while focused, or by the dialog (Enter, mnemonics); a click tells the
// parent BN_CLICKED.
#include "user/dialogs/controls.h"
#include "user/painting/ui_drawing.h"

namespace platform::user {
namespace {

// GWL_USERDATA bits.
constexpr LONG_PTR kPressed = 1;   // drawn pushed in
// Set only by a press on this button, so moves and a release after a press that began elsewhere
// are ignored.
constexpr LONG_PTR kTracking = 2;  // the mouse went down on it
// Set only by Space going down, so a Space release that follows a press elsewhere, or a loss of
// focus, does not click.
constexpr LONG_PTR kSpaceDown = 4;

// The press state is held in GWL_USERDATA as the bits above.
LONG_PTR StateOf(HWND button) { return GetWindowLongPtrA(button, GWL_USERDATA); }

void SetState(HWND button, LONG_PTR state) {
  // An unchanged state neither stores nor repaints, so moves that stay on one side of the edge
  // draw nothing.
  if (StateOf(button) == state) return;
  SetWindowLongPtrA(button, GWL_USERDATA, state);
  InvalidateRect(button, nullptr, FALSE);
}

// The low four style bits hold the button type, the same bits that BM_SETSTYLE replaces.
bool IsDefault(HWND button) { return (GetWindowLongPtrA(button, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON; }

bool Inside(HWND button, LPARAM point) {
  RECT client{};
  GetClientRect(button, &client);
  // Both coordinates are read as signed 16-bit values: while captured, a pointer left of the
  // button gives LOWORD 0xFFFF, x = -1, which counts as outside.
  const int x = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(point)));
  const int y = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(point)));
  return x >= 0 && y >= 0 && x < client.right && y < client.bottom;
}

void Paint(HWND button) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(button, &paint);
  if (dc == nullptr) return;
  RECT rect{};
  GetClientRect(button, &rect);
  const bool pressed = (StateOf(button) & kPressed) != 0;
  ui::Fill(dc, rect, COLOR_BTNFACE);
  // The focused button wears the outline too, and the frame shrinks one pixel on each side to sit
  // inside it.
  if (IsDefault(button) || GetFocus() == button) {
    // The default button wears a black outline.
    ui::Outline(dc, rect, COLOR_WINDOWFRAME);
    rect = RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  }
  ui::RaisedFrame(dc, rect, pressed);
  ui::UiTextScope scope(dc);
  const std::string text = ControlText(button);
  const SIZE size = ui::MeasureText(dc, text);
  const int shift = pressed ? 1 : 0;
  // The text is centred and moves one pixel right and down while pressed: with a rect from 0 to 75
  // and a text 35 wide, x is 20, or 21 when pressed.
  const int x = (rect.left + rect.right - size.cx) / 2 + shift;
  const int y = (rect.top + rect.bottom - size.cy) / 2 + shift;
  ui::DrawMnemonicText(dc, x, y, text, GetSysColor(IsWindowEnabled(button) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  if (GetFocus() == button) {
    ui::FocusRect(dc, RECT{rect.left + 3, rect.top + 3, rect.right - 3, rect.bottom - 3});
  }
  EndPaint(button, &paint);
}

void Click(HWND button) { NotifyParent(button, BN_CLICKED); }

}  // namespace

void NotifyParent(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (parent == nullptr) return;
  // WM_COMMAND carries the control id in the low word of wParam and the code in the high word, and
  // the control's handle in lParam.
  const auto id = static_cast<WORD>(GetDlgCtrlID(control));
  SendMessageA(parent, WM_COMMAND, static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(id, code))),
               reinterpret_cast<LPARAM>(control));
}

std::string ControlText(HWND control) {
  // The buffer has room for the length plus a terminator and is cut to what GetWindowTextA copied,
  // so a copy that fails gives an empty string.
  const auto length = static_cast<int>(SendMessageA(control, WM_GETTEXTLENGTH, 0, 0));
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  const int copied = GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

LRESULT ButtonProcedure(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(button);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Capture keeps the mouse messages coming after the pointer leaves, so a release outside is
      // still seen and ends the press.
      SetCapture(button);
      if (GetFocus() != button) SetFocus(button);
      SetState(button, kPressed | kTracking);
      return 0;
    case WM_MOUSEMOVE:
      if ((StateOf(button) & kTracking) != 0) {
        // Leaving the button lets it out, coming back pushes it in again, and tracking stays set
        // until the release.
        SetState(button, kTracking | (Inside(button, lParam) ? kPressed : 0));
      }
      return 0;
    case WM_LBUTTONUP: {
      const LONG_PTR state = StateOf(button);
      if ((state & kTracking) == 0) return 0;
      // Capture is released and the press ends either way, but only a release inside clicks.
      ReleaseCapture();
      SetState(button, 0);
      if (Inside(button, lParam)) Click(button);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) SetState(button, kPressed | kSpaceDown);
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && (StateOf(button) & kSpaceDown) != 0) {
        SetState(button, 0);
        Click(button);
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      // Losing focus drops any press, so a later Space release does not click.
      if (message == WM_KILLFOCUS) SetState(button, 0);
      InvalidateRect(button, nullptr, FALSE);
      return 0;
    case WM_SETTEXT: {
      // The default handling stores the text, then the button repaints with it.
      const LRESULT result = DefWindowProcA(button, message, wParam, lParam);
      InvalidateRect(button, nullptr, FALSE);
      return result;
    }
    case WM_GETDLGCODE:
      return DLGC_BUTTON | (IsDefault(button) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_SETSTYLE: {
      const auto style = static_cast<DWORD>(GetWindowLongPtrA(button, GWL_STYLE));
      // Only the low four bits are replaced; a non-zero lParam asks for a repaint.
      SetWindowLongPtrA(button, GWL_STYLE, static_cast<LONG_PTR>((style & ~0xFu) | (wParam & 0xF)));
      if (lParam != 0) InvalidateRect(button, nullptr, FALSE);
      return 0;
    }
    case BM_CLICK:
      // Clicks without showing a press; a disabled button ignores it.
      if (IsWindowEnabled(button)) Click(button);
      return 0;
    default:
      return DefWindowProcA(button, message, wParam, lParam);
  }
}

}  // namespace platform::user
