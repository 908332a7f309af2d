// RegisterClassA and UnregisterClassA: a class name is unique per instance;
// a class's procedure read and replaced through one of its windows.
#include "user/windows/window_classes.h"

#include <algorithm>

#include "user/windows/atoms.h"
#include "user/windows/names.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

bool ClassMatches(const WindowClass& windowClass, LPCSTR className, HINSTANCE instance) {
  if (windowClass.instance != instance) return false;
  if (IsIntegerAtom(className)) return windowClass.atom == IntegerAtomOf(className);
  return EqualsIgnoreCase(windowClass.name, className);
}

// The class behind a window for a class field; nullptr, with the error set,
// for no such window or a field other than the procedure. The caller holds
// the state's lock.
WindowClass* ClassFieldOrFail(HWND window, int index) {
  const Window* record = FindWindowOrFail(window);
  if (record == nullptr) return nullptr;
  if (index != GCLP_WNDPROC) {
    SetLastError(ERROR_INVALID_INDEX);
    return nullptr;
  }
  return record->windowClass.get();
}

}  // namespace

std::shared_ptr<WindowClass> FindClass(LPCSTR className, HINSTANCE instance) {
  if (className == nullptr) return nullptr;
  for (const auto& windowClass : State().classes) {
    if (ClassMatches(*windowClass, className, instance)) return windowClass;
  }
  return nullptr;
}

}  // namespace platform::user

using namespace platform::user;

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName == nullptr ||
      IsIntegerAtom(windowClass->lpszClassName) || windowClass->lpszClassName[0] == '\0' ||
      windowClass->cbWndExtra < 0 || windowClass->cbWndExtra > kMaxWindowExtraBytes) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UserState& state = State();
  std::lock_guard lock(state.mutex);
  if (FindClass(windowClass->lpszClassName, windowClass->hInstance)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  const ATOM atom = AddAtom(windowClass->lpszClassName);
  if (atom == 0) return 0;
  auto record = std::make_shared<WindowClass>();
  record->name = windowClass->lpszClassName;
  record->instance = windowClass->hInstance;
  record->atom = atom;
  record->style = windowClass->style;
  record->procedure = windowClass->lpfnWndProc;
  record->background = windowClass->hbrBackground;
  record->cursor = windowClass->hCursor;
  record->windowExtraBytes = windowClass->cbWndExtra;
  state.classes.push_back(std::move(record));
  return atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  UserState& state = State();
  std::lock_guard lock(state.mutex);
  std::shared_ptr<WindowClass> windowClass = FindClass(className, instance);
  if (!windowClass) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (windowClass->windowCount > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  std::erase(state.classes, windowClass);
  return TRUE;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* info) {
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(State().mutex);
  const std::shared_ptr<WindowClass> windowClass = FindClass(className, instance);
  if (!windowClass) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *info = WNDCLASSA{};
  info->style = windowClass->style;
  info->lpfnWndProc = windowClass->procedure;
  info->hInstance = windowClass->instance;
  info->hCursor = windowClass->cursor;
  info->hbrBackground = windowClass->background;
  info->lpszClassName = className;
  return TRUE;
}

// The class of a window: its procedure, which windows made from then on
// start with (windows already made keep theirs).
ULONG_PTR GetClassLongPtrA(HWND window, int index) {
  std::lock_guard lock(State().mutex);
  const WindowClass* windowClass = ClassFieldOrFail(window, index);
  if (windowClass == nullptr) return 0;
  return reinterpret_cast<ULONG_PTR>(windowClass->procedure);
}

ULONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value) {
  std::lock_guard lock(State().mutex);
  WindowClass* windowClass = ClassFieldOrFail(window, index);
  if (windowClass == nullptr) return 0;
  // A class always has a procedure for its next window.
  if (value == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDPROC& procedure = windowClass->procedure;
  const auto previous = reinterpret_cast<ULONG_PTR>(procedure);
  procedure = reinterpret_cast<WNDPROC>(value);
  return previous;
}
