/*
 * Hooks each client thread's retrieved and sent messages for the library. Both hooks pass each
 * message on through the handles held in the calling thread's client record, which OwnHook reads,
 * or null when the thread has no record. InstallClientHooks fills those handles and
 * RemoveClientHooks clears them.
 */
#include "message_hooks.h"

#include "client_records.h"
#include "colour_translation.h"
#include "library_services.h"
#include "library_state.h"
#include "win/kernel.h"

namespace cincore {
namespace {

HHOOK OwnHook(HHOOK ClientRecord::*which) {
  const ClientRecord* record = GetClientRecord();
  return record != nullptr ? record->*which : nullptr;
}

}  // namespace

LRESULT GetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  // Under the Windows hook rules, a negative code must go straight to the next hook without being
  // acted on.
  if (code >= 0) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    const UINT scheduler = SchedulerMessage();
    // A zero scheduler message is never matched, so no message wakes the scheduler until one has
    // been registered.
    if (msg != nullptr && scheduler != 0 && msg->message == scheduler) SchedulerDispatch(msg->lParam);
  }
  return CallNextHookEx(OwnHook(&ClientRecord::getMessageHook), code, wParam, lParam);
}

LRESULT CallWndProcHook(int code, WPARAM wParam, LPARAM lParam) {
  // The rest of the chain runs first; the library then acts on the sent message and returns the
  // chain's answer unchanged.
  const LRESULT answer = CallNextHookEx(OwnHook(&ClientRecord::callWndProcHook), code, wParam, lParam);
  if (code >= 0) {
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // WM_NCDESTROY is the last message a window receives, so the scheduler drops that window's
    // tasks here.
    if (sent != nullptr && sent->message == WM_NCDESTROY) SchedulerDropWindowTasks(sent->hwnd);
    if (sent != nullptr && sent->message == WM_PALETTECHANGED)
      VidWindowHook(sent->hwnd, sent->message, sent->wParam, sent->lParam);
  }
  return answer;
}

void InstallClientHooks(HHOOK* getMessageHook, HHOOK* callWndProcHook) {
  // Each hook is set for the calling thread only, with the library's module as the home of its
  // procedure.
  const HINSTANCE module = Library().module;
  *getMessageHook = SetWindowsHookExA(WH_GETMESSAGE, GetMessageHook, module, GetCurrentThreadId());
  *callWndProcHook = SetWindowsHookExA(WH_CALLWNDPROC, CallWndProcHook, module, GetCurrentThreadId());
}

void RemoveClientHooks(HHOOK* getMessageHook, HHOOK* callWndProcHook) {
  // A hook that cannot be removed is already gone with its thread: either
  // way the handles are cleared, so the record's next thread gets its own.
  for (HHOOK* hook : {getMessageHook, callWndProcHook}) {
    if (*hook != nullptr) UnhookWindowsHookEx(*hook);
    *hook = nullptr;
  }
}

}  // namespace cincore
