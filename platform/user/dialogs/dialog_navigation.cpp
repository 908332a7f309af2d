// IsDialogMessageA: the dialog's keyboard. Tab and Shift+Tab move the
// focus along the tab stops, arrows too where the control does not want
// them, Enter presses the focused push button or the default one, Escape
// is Cancel, and a control's mnemonic letter (with Alt, or alone where the
// focused control takes no characters) presses or focuses it.
#include <cctype>

#include "user/dialogs/controls.h"
#include "user/dialogs/dialogs.h"
#include "user/painting/ui_drawing.h"

namespace platform::user {
namespace {

LRESULT DialogCode(HWND control, const MSG& msg) {
  return control != nullptr ? SendMessageA(control, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)) : 0;
}

void Press(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button != nullptr && !IsWindowEnabled(button)) return;
  SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(static_cast<WORD>(id), BN_CLICKED))),
               reinterpret_cast<LPARAM>(button));
}

void Enter(HWND dialog) {
  HWND focus = GetFocus();
  if (focus != nullptr && IsWithin(focus, dialog) &&
      (DialogCode(focus, MSG{}) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0) {
    Press(dialog, GetDlgCtrlID(focus));
    return;
  }
  const LRESULT defaultId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
  Press(dialog, HIWORD(static_cast<DWORD_PTR>(defaultId)) == DC_HASDEFID ? LOWORD(static_cast<DWORD_PTR>(defaultId))
                                                                         : IDOK);
}

// The control whose text marks the letter; a static's mnemonic gives the
// focus to the control after it. False when none has it.
bool Mnemonic(HWND dialog, char letter) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  const std::vector<HWND> children = DialogChildren(dialog);
  for (std::size_t i = 0; i < children.size(); ++i) {
    HWND control = children[i];
    if (!IsWindowVisible(control) || !IsWindowEnabled(control)) continue;
    if (ui::ParseMnemonic(ControlText(control)).letter != letter) continue;
    const LRESULT code = DialogCode(control, MSG{});
    if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0) {
      FocusDialogControl(control);
      Press(dialog, GetDlgCtrlID(control));
    } else if ((code & DLGC_STATIC) != 0) {
      // A label names the control made after it.
      for (std::size_t j = i + 1; j < children.size(); ++j) {
        HWND next = children[j];
        if (IsWindowVisible(next) && IsWindowEnabled(next) && (DialogCode(next, MSG{}) & DLGC_STATIC) == 0) {
          FocusDialogControl(next);
          break;
        }
      }
    } else {
      FocusDialogControl(control);
    }
    return true;
  }
  return false;
}

// A key for the dialog; false when it goes to the control as usual.
bool DialogKey(HWND dialog, const MSG& msg, LRESULT code) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (msg.wParam) {
    case VK_TAB:
      if ((code & DLGC_WANTTAB) != 0) return false;
      if (HWND next = GetNextDlgTabItem(dialog, GetFocus(), shift ? TRUE : FALSE); next != nullptr)
        FocusDialogControl(next);
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if ((code & DLGC_WANTARROWS) != 0) return false;
      const BOOL back = msg.wParam == VK_LEFT || msg.wParam == VK_UP ? TRUE : FALSE;
      if (HWND next = GetNextDlgTabItem(dialog, GetFocus(), back); next != nullptr) FocusDialogControl(next);
      return true;
    }
    case VK_RETURN:
      Enter(dialog);
      return true;
    case VK_ESCAPE:
      Press(dialog, IDCANCEL);
      return true;
    default:
      return false;
  }
}

}  // namespace

void FocusDialogControl(HWND control) {
  SetFocus(control);
  if ((SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) SendMessageA(control, EM_SETSEL, 0, -1);
}

}  // namespace platform::user

using namespace platform::user;

BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
  if (msg == nullptr || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsWithin(msg->hwnd, dialog)) return FALSE;
  const LRESULT code = DialogCode(msg->hwnd, *msg);
  const bool allKeys = (code & DLGC_WANTALLKEYS) != 0;
  switch (msg->message) {
    case WM_KEYDOWN:
      if (!allKeys && DialogKey(dialog, *msg, code)) return TRUE;
      break;
    case WM_SYSKEYDOWN:
      // Alt and a letter or digit.
      if (std::isalnum(static_cast<int>(msg->wParam & 0xFF)) != 0 && msg->wParam < 0x80 &&
          Mnemonic(dialog, static_cast<char>(msg->wParam))) {
        return TRUE;
      }
      break;
    case WM_SYSCHAR:
      // The mnemonic was handled at its key.
      return TRUE;
    case WM_CHAR:
      if ((code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) == 0) {
        // Enter, Escape and Tab were handled at their keys.
        if (msg->wParam >= 0x20) Mnemonic(dialog, static_cast<char>(msg->wParam));
        return TRUE;
      }
      break;
    default:
      break;
  }
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}
