// The dialog class's window procedure (DefDlgProcA): the dialog procedure
// first, then the default handling: the frame and caption the layer draws,
// the default button, closing as Cancel, and the focus.
#include <mutex>

#include "user/dialogs/controls.h"
#include "user/dialogs/dialog_layout.h"
#include "user/dialogs/dialog_records.h"
#include "user/dialogs/dialogs.h"
#include "user/painting/ui_drawing.h"

namespace platform::user {
namespace {

// Only the style, procedure and name are set, and the result of registration is not checked.
void RegisterSystemClass(const char* name, WNDPROC procedure, UINT style) {
  WNDCLASSA windowClass{};
  windowClass.style = style;
  windowClass.lpfnWndProc = procedure;
  windowClass.lpszClassName = name;
  RegisterClassA(&windowClass);
}

// The strip lies inside the frame, below its top edge. For example, with a 200-pixel client, a
// 3-pixel frame and a caption height of 18, it is {3, 3, 197, 21}. It has zero height without a
// full WS_CAPTION.
RECT CaptionRect(HWND dialog, DWORD style) {
  RECT client{};
  GetClientRect(dialog, &client);
  return RECT{kDialogFrame, kDialogFrame, client.right - kDialogFrame, kDialogFrame + DialogCaptionHeight(style)};
}

void PaintDialog(HWND dialog) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog, &paint);
  if (dc == nullptr) return;
  const auto style = static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_STYLE));
  RECT client{};
  GetClientRect(dialog, &client);
  // The dialog's frame is painted inside its client area: an outline at the edge, then a raised
  // frame one pixel in.
  ui::Outline(dc, client, COLOR_WINDOWFRAME);
  const RECT inner{1, 1, client.right - 1, client.bottom - 1};
  ui::RaisedFrame(dc, inner, false);
  if (DialogCaptionHeight(style) > 0) {
    const RECT caption = CaptionRect(dialog, style);
    ui::Fill(dc, caption, COLOR_ACTIVECAPTION);
    const std::string title = ControlText(dialog);
    ui::UiTextScope text(dc);
    // The size only centres the title vertically in the strip.
    const SIZE size = ui::MeasureText(dc, title);
    // The caption shows the title as it is: '&' is no mnemonic there.
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    TextOutA(dc, caption.left + 4, caption.top + (caption.bottom - caption.top - size.cy) / 2, title.c_str(),
             static_cast<int>(title.size()));
  }
  EndPaint(dialog, &paint);
}

// The record is updated first, and without a record nothing is restyled. The old button is demoted
// only if it reports DLGC_DEFPUSHBUTTON and differs from the new id. The new one is promoted only
// if it reports DLGC_UNDEFPUSHBUTTON, so an id that is not a push button changes the record but no
// style.
void SetDefaultButton(HWND dialog, int id) {
  int previous = 0;
  if (!ChangeDialogRecord(dialog, [&](DialogRecord& record) {
        previous = record.defaultId;
        record.defaultId = id;
      })) {
    return;
  }
  if (HWND old = GetDlgItem(dialog, previous); old != nullptr && previous != id) {
    if ((SendMessageA(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0) {
      SendMessageA(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
  }
  if (HWND now = GetDlgItem(dialog, id); now != nullptr) {
    if ((SendMessageA(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON) != 0) {
      SendMessageA(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
  }
}

LRESULT DefaultDialogHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // TRUE makes CreateDialogFromTemplate focus the first tab stop.
      return TRUE;
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(dialog, &client);
      ui::Fill(reinterpret_cast<HDC>(wParam), client, COLOR_BTNFACE);
      return 1;
    }
    case WM_PAINT:
      PaintDialog(dialog);
      return 0;
    case WM_SETTEXT: {
      // The text is stored first so that PaintDialog reads the new title. Only the caption strip
      // is repainted.
      DefWindowProcA(dialog, message, wParam, lParam);
      const RECT caption = CaptionRect(dialog, static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_STYLE)));
      InvalidateRect(dialog, &caption, TRUE);
      return TRUE;
    }
    case WM_CLOSE: {
      // Closing is the Cancel button, unless that button is disabled.
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (cancel == nullptr || IsWindowEnabled(cancel)) {
        // The message is posted, not sent, so the command arrives after the current message is
        // handled. Its lParam is null when there is no Cancel control.
        PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(IDCANCEL, BN_CLICKED))),
                     reinterpret_cast<LPARAM>(cancel));
      }
      return 0;
    }
    case WM_SETFOCUS:
      // If there is no tab stop, the focus stays on the dialog.
      if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE); first != nullptr) FocusDialogControl(first);
      return 0;
    case DM_GETDEFID: {
      const auto record = DialogRecordOf(dialog);
      // The result carries DC_HASDEFID in the high word whenever a record exists, which is what
      // Enter checks. Without a record the result is 0.
      return record ? MAKELONG(static_cast<WORD>(record->defaultId), DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
      SetDefaultButton(dialog, static_cast<int>(wParam));
      return TRUE;
    case WM_NCDESTROY:
      // Dropping the record here lets RunModalDialog's loop see the dialog is gone.
      RemoveDialogRecord(dialog);
      return 0;
    default:
      return DefWindowProcA(dialog, message, wParam, lParam);
  }
}

}  // namespace

// Both bits of WS_CAPTION are required, so WS_BORDER alone gives no caption.
int DialogCaptionHeight(DWORD style) {
  return (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
}

// This is the same offset that Placement adds to the dialog's size and that creation adds to each
// control's position.
POINT DialogClientOrigin(DWORD style) { return POINT{kDialogFrame, kDialogFrame + DialogCaptionHeight(style)}; }

void EnsureDialogClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterSystemClass(kDialogClass, DefDlgProcA, 0);
    RegisterSystemClass("BUTTON", ButtonProcedure, 0);
    RegisterSystemClass("STATIC", StaticProcedure, 0);
    RegisterSystemClass("EDIT", EditProcedure, 0);
    RegisterSystemClass("LISTBOX", ListBoxProcedure, CS_DBLCLKS);
  });
}

}  // namespace platform::user

using namespace platform::user;

// A nonzero answer from the procedure means handled, except for two messages. WM_INITDIALOG
// returns the procedure's answer as is, so its default never runs. WM_NCDESTROY always falls
// through, so the record is removed.
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto record = DialogRecordOf(dialog);
  if (record && record->procedure != nullptr) {
    const INT_PTR answer = record->procedure(dialog, message, wParam, lParam);
    // WM_INITDIALOG's answer says whether the dialog sets the focus itself.
    if (message == WM_INITDIALOG) return answer;
    if (answer != 0 && message != WM_NCDESTROY) return answer;
  }
  return DefaultDialogHandling(dialog, message, wParam, lParam);
}
