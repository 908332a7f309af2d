// DialogBoxParamA, CreateDialogParamA and EndDialog, and the modal loop.
#include "user/dialogs/dialog_records.h"
#include "user/dialogs/dialogs.h"
#include "user/input/focus_return.h"
#include "user/messages/modal_loop.h"
#include "user/resources/module_resource_table.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

// The template of the module's table; false (with the error set) when it
// is missing or damaged.
bool TemplateOf(HINSTANCE instance, LPCSTR name, DialogTemplate* out) {
  const auto data = FindModuleResource(instance, name, kResourceDialog);
  if (!data) return false;
  if (!ReadDialogTemplate(*data, out)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  return true;
}

}  // namespace

INT_PTR RunModalDialog(HWND dialog, HWND owner) {
  if (dialog == nullptr) return -1;
  const auto made = DialogRecordOf(dialog);
  // However the dialog goes, the window that had the focus before it gets
  // it back: a box over a box gives it to the first box's control.
  struct FocusBack {
    HWND window;
    ~FocusBack() { ReturnFocusTo(window); }
  } const focusBack{made ? made->focusBefore : nullptr};
  INT_PTR result = IDCANCEL;
  while (true) {
    const auto record = DialogRecordOf(dialog);
    // Destroyed from outside: closed without an answer.
    if (!record) return IDCANCEL;
    if (record->ended) {
      result = record->result;
      break;
    }
    MSG msg;
    if (!NextModalMessage(owner, MSGF_DIALOGBOX, dialog, &msg)) break;
    if (msg.message == WM_NULL && msg.hwnd == nullptr) continue;
    // While it runs the rest of the thread's windows take no input.
    if (IsInputMessage(msg.message) && msg.hwnd != dialog && !IsWithin(msg.hwnd, dialog)) continue;
    if (IsDialogMessageA(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  DestroyWindow(dialog);
  return result;
}

}  // namespace platform::user

using namespace platform::user;

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM param) {
  if (!OnThreadsOwnStack()) {
    // A modal loop here would hold every other cooperative thread.
    SetLastError(ERROR_INVALID_THREAD_ID);
    return -1;
  }
  DialogTemplate dialog;
  if (!TemplateOf(instance, name, &dialog)) return -1;
  return RunModalDialog(
      CreateDialogFromTemplate(instance, dialog, TemplateUnits::kDialogUnits, owner, procedure, param, true), owner);
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM param) {
  DialogTemplate dialog;
  if (!TemplateOf(instance, name, &dialog)) return nullptr;
  return CreateDialogFromTemplate(instance, dialog, TemplateUnits::kDialogUnits, owner, procedure, param, false);
}

HWND CreateDialogIndirectParamA(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM param) {
  DialogTemplate dialog;
  if (dialogTemplate == nullptr || (dialogTemplate->bytes == nullptr && dialogTemplate->cbTemplate != 0) ||
      !ReadDialogTemplate({dialogTemplate->bytes, dialogTemplate->cbTemplate}, &dialog)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateDialogFromTemplate(instance, dialog, TemplateUnits::kDialogUnits, owner, procedure, param, false);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  bool modal = false;
  if (!ChangeDialogRecord(dialog, [&](DialogRecord& record) {
        record.ended = true;
        record.result = result;
        modal = record.modal;
      })) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The modal loop destroys the dialog once the current message is done
  // (the posted message wakes it); a modeless one is only hidden.
  if (modal) PostMessageA(dialog, WM_NULL, 0, 0);
  else ShowWindow(dialog, SW_HIDE);
  return TRUE;
}
