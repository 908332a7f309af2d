// Dialogs: not drawn yet; every call fails cleanly.
#include "win/kernel.h"
#include "win/user.h"

// Fails for any template, returning -1 with ERROR_RESOURCE_NAME_NOT_FOUND.
INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) {
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return -1;
}
HWND CreateDialogParamA(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) {
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}
// Reports failure without looking at its arguments.
BOOL EndDialog(HWND, INT_PTR) { return FALSE; }
// Dialog windows fall back on the default window handling.
LRESULT DefDlgProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}
BOOL IsDialogMessageA(HWND, MSG*) { return FALSE; }
HWND GetDlgItem(HWND, int) { return nullptr; }
int GetDlgCtrlID(HWND) { return 0; }
BOOL SetDlgItemTextA(HWND, int, LPCSTR) { return FALSE; }
UINT GetDlgItemTextA(HWND, int, LPSTR text, int size) {
  // An empty string goes into the buffer when it has room, so the caller never reads old text.
  if (text != nullptr && size > 0) text[0] = '\0';
  return 0;
}
LRESULT SendDlgItemMessageA(HWND, int, UINT, WPARAM, LPARAM) { return 0; }
HWND GetNextDlgTabItem(HWND, HWND, BOOL) { return nullptr; }
BOOL MapDialogRect(HWND, RECT*) { return FALSE; }
// Popup menus and EndMenu report failure as well.
BOOL TrackPopupMenu(HMENU, UINT, int, int, int, HWND, const RECT*) { return FALSE; }
BOOL EndMenu() { return FALSE; }
