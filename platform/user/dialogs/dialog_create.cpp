// Making a dialog from its template: the dialog window, its controls,
// WM_INITDIALOG, the focus.
#include <algorithm>

#include "user/dialogs/dialog_layout.h"
#include "user/dialogs/dialog_records.h"
#include "user/dialogs/dialogs.h"
#include "user/windows/owned_popups.h"
#include "user/windows/user_state.h"
#include "user/windows/window_zorder.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

const char* ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kButton:
      return "BUTTON";
    case ControlKind::kEdit:
      return "EDIT";
    case ControlKind::kListBox:
      return "LISTBOX";
    default:
      return "STATIC";
  }
}

// The top-level window a dialog owned by owner lies over; false when owner
// is not a window of the calling thread.
bool HostOf(HWND owner, HWND* host) {
  std::lock_guard lock(State().mutex);
  if (owner == nullptr) {
    *host = nullptr;
    return true;
  }
  const Window* record = FindOwnWindowOrFail(owner);
  if (record == nullptr) return false;
  *host = FrameHostLocked(owner);
  return *host != nullptr;
}

struct Converter {
  TemplateUnits units;
  int X(int value) const { return units == TemplateUnits::kPixels ? value : DialogUnitsToPixelsX(value); }
  int Y(int value) const { return units == TemplateUnits::kPixels ? value : DialogUnitsToPixelsY(value); }
};

// Where the dialog goes: in the host's client area, or on the screen.
RECT Placement(const DialogTemplate& dialog, const Converter& to, HWND host) {
  const POINT origin = DialogClientOrigin(dialog.style);
  const int width = to.X(dialog.width) + origin.x + kDialogFrame;
  const int height = to.Y(dialog.height) + origin.y + kDialogFrame;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (host != nullptr) GetClientRect(host, &area);
  int x = area.left + to.X(dialog.x);
  int y = area.top + to.Y(dialog.y);
  if ((dialog.style & DS_CENTER) != 0) {
    x = (area.left + area.right - width) / 2;
    y = (area.top + area.bottom - height) / 2;
  }
  // Kept where it can be seen (its top-left corner first).
  x = std::max(area.left, std::min(x, static_cast<int>(area.right) - width));
  y = std::max(area.top, std::min(y, static_cast<int>(area.bottom) - height));
  return RECT{x, y, x + width, y + height};
}

int DefaultButtonOf(const DialogTemplate& dialog) {
  for (const DialogItemTemplate& item : dialog.items) {
    if (item.kind == ControlKind::kButton && (item.style & 0xF) == BS_DEFPUSHBUTTON) return item.id;
  }
  return IDOK;
}

}  // namespace

HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialog, TemplateUnits units, HWND owner,
                              DLGPROC procedure, LPARAM param, bool modal) {
  HWND host = nullptr;
  if (!HostOf(owner, &host)) return nullptr;
  const HWND focusBefore = modal ? GetFocus() : nullptr;
  EnsureDialogClasses();
  const Converter to{units};
  const RECT placed = Placement(dialog, to, host);
  // Over a host the dialog is its child: the host's frame shows it. Its
  // template's own visibility is given when it is shown below.
  DWORD style = dialog.style & ~(WS_POPUP | WS_CHILD | WS_VISIBLE);
  style |= host != nullptr ? WS_CHILD | WS_CLIPCHILDREN : WS_POPUP;
  HWND window = CreateWindowExA(WS_EX_DLGMODALFRAME, kDialogClass, dialog.caption.c_str(), style, placed.left,
                                placed.top, placed.right - placed.left, placed.bottom - placed.top, host, nullptr,
                                nullptr, nullptr);
  if (window == nullptr) return nullptr;
  // Over whatever else the host holds.
  if (host != nullptr) RaiseChild(window);
  DialogRecord record;
  record.procedure = procedure;
  record.instance = instance;
  record.modal = modal;
  record.focusBefore = focusBefore;
  record.defaultId = DefaultButtonOf(dialog);
  record.clientOrigin = DialogClientOrigin(dialog.style);
  AddDialogRecord(window, record);
  for (const DialogItemTemplate& item : dialog.items) {
    const HWND control = CreateWindowExA(
        0, ClassOf(item.kind), item.text.c_str(), (item.style & ~WS_POPUP) | WS_CHILD,
        record.clientOrigin.x + to.X(item.x), record.clientOrigin.y + to.Y(item.y), to.X(item.width),
        to.Y(item.height), window, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(item.id & 0xFFFF)), nullptr,
        nullptr);
    if (control == nullptr) {
      DestroyWindow(window);
      return nullptr;
    }
    if ((item.style & WS_VISIBLE) != 0) ShowWindow(control, SW_SHOW);
  }
  const HWND first = GetNextDlgTabItem(window, nullptr, FALSE);
  const LRESULT setFocus = SendMessageA(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  // The procedure may have ended or destroyed the dialog already.
  if (!IsWindow(window)) return nullptr;
  if (modal || (dialog.style & WS_VISIBLE) != 0) ShowWindow(window, SW_SHOW);
  if (setFocus != 0 && first != nullptr && IsWindow(first)) FocusDialogControl(first);
  return window;
}

}  // namespace platform::user
