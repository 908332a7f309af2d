// The built-in print callback: a modeless progress dialog with a Cancel
// button over the owner window while a job runs, the thread's messages
// pumped while the job waits, and the spooler's errors in message boxes.
#include <cstdint>

#include "common/big_endian.h"
#include "gfx/print/print_job.h"
#include "os/os.h"
#include "win/dialog_templates.h"

namespace vorlak::gfx {
namespace {

HWND gProgressDialog = nullptr;
HWND gProgressOwner = nullptr;
// The dialog was shown: once it is gone, the user cancelled. A job whose
// dialog could not be made goes on (it cannot be cancelled).
bool gProgressShown = false;

constexpr DWORD kProgressStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
constexpr int kNoId = 0xFFFF;

void PutText(BigEndianWriter& out, const char* text) {
  const std::size_t length = std::char_traits<char>::length(text);
  out.U16(static_cast<std::uint16_t>(length));
  out.Bytes(text, length);
}

void PutItem(BigEndianWriter& out, DWORD style, int id, int x, int y, int width, int height, WORD kind,
             const char* text) {
  out.U32(style);
  out.U16(static_cast<std::uint16_t>(id));
  out.I16(static_cast<std::int16_t>(x));
  out.I16(static_cast<std::int16_t>(y));
  out.I16(static_cast<std::int16_t>(width));
  out.I16(static_cast<std::int16_t>(height));
  out.U16(kind);
  PutText(out, text);
}

// 120 x 40 dialog units at (40, 40): "Printing..." centred above a default
// Cancel button.
std::vector<std::uint8_t> ProgressTemplate() {
  BigEndianWriter out;
  out.U32(kProgressStyle);
  out.I16(40);
  out.I16(40);
  out.I16(120);
  out.I16(40);
  PutText(out, "");
  out.U16(2);
  PutItem(out, SS_CENTER | WS_VISIBLE, kNoId, 4, 6, 112, 11, DLGITEM_STATIC, "Printing...");
  PutItem(out, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, IDCANCEL, 44, 22, 32, 14, DLGITEM_BUTTON, "Cancel");
  return out.Take();
}

void CentreOver(HWND dialog, HWND owner) {
  RECT area{};
  RECT box{};
  if (owner == nullptr || !GetWindowRect(owner, &area) || !GetWindowRect(dialog, &box)) return;
  POINT at{(area.left + area.right - (box.right - box.left)) / 2,
           (area.top + area.bottom - (box.bottom - box.top)) / 2};
  if (HWND parent = GetParent(dialog)) ScreenToClient(parent, &at);
  SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CloseProgress() {
  if (gProgressOwner != nullptr && IsWindow(gProgressOwner)) EnableWindow(gProgressOwner, TRUE);
  if (gProgressDialog != nullptr && IsWindow(gProgressDialog)) DestroyWindow(gProgressDialog);
  gProgressDialog = nullptr;
  gProgressOwner = nullptr;
}

bool Cancelled() { return gProgressShown && (gProgressDialog == nullptr || !IsWindow(gProgressDialog)); }

INT_PTR ProgressProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      if (gProgressOwner != nullptr) EnableWindow(gProgressOwner, FALSE);
      CentreOver(dialog, gProgressOwner);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        CloseProgress();
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void OpenProgress(HWND owner) {
  CloseProgress();
  gProgressShown = false;
  gProgressOwner = owner != nullptr && IsWindow(owner) ? owner : nullptr;
  const std::vector<std::uint8_t> bytes = ProgressTemplate();
  const DLGTEMPLATE dialog{static_cast<DWORD>(bytes.size()), bytes.data()};
  gProgressDialog = CreateDialogIndirectParamA(osGetInstance(), &dialog, gProgressOwner, ProgressProcedure, 0);
  if (gProgressDialog == nullptr) {
    if (gProgressOwner != nullptr) EnableWindow(gProgressOwner, TRUE);
    gProgressOwner = nullptr;
    return;
  }
  const PortRecord* port = ActivePrintingPort();
  if (port != nullptr) SetWindowTextA(gProgressDialog, port->printer->record->documentName.c_str());
  ShowWindow(gProgressDialog, SW_SHOW);
  UpdateWindow(gProgressDialog);
  gProgressShown = true;
}

std::uint32_t ShowSpoolerError(const GfxPrintNotice& notice) {
  const char* text = notice.errorKind == kGfxPrintErrorMemory ? "Not enough memory."
                     : notice.errorKind == kGfxPrintErrorDisk ? "Not enough room on disk."
                                                              : "General error.";
  const UINT buttons = notice.retryAllowed != 0 ? MB_RETRYCANCEL : MB_OK;
  return MessageBoxA(nullptr, text, "Print Error", MB_TASKMODAL | MB_ICONWARNING | buttons) == IDRETRY ? 1 : 0;
}

// Every waiting message is handled; the dialog takes its own. A quit
// request is left for the program's own loop, which it ends.
std::uint32_t PumpWhileIdle() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (gProgressDialog != nullptr && IsWindow(gProgressDialog) && IsDialogMessageA(gProgressDialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return Cancelled() ? 0 : 1;
}

}  // namespace

std::uint32_t BuiltInPrintCallback(const GfxPrintNotice* notice, std::uintptr_t) {
  switch (notice->kind) {
    case kGfxPrintJobStarts:
      OpenProgress(reinterpret_cast<HWND>(notice->callerData));
      return 1;
    case kGfxPrintJobEnds:
      CloseProgress();
      gProgressShown = false;
      return 1;
    case kGfxPrintError:
      return ShowSpoolerError(*notice);
    case kGfxPrintIdle:
      return PumpWhileIdle();
    default:
      return 0;
  }
}

}  // namespace vorlak::gfx
