/*
 * Implements the Win32 event, wait, close, critical section and interlocked calls on top of the
 * kernel handle table. Each handle call resolves the handle to an object of the expected type, and
 * on failure sets ERROR_INVALID_HANDLE and returns the call's failure value. Critical sections
 * keep a heap-allocated recursive mutex in impl, so they must be initialized before use and
 * deleted once.
 */
#include <mutex>

#include "desktop/present.h"
#include "kernel/threads/kernel_object.h"
#include "kernel/threads/thread_object.h"

using platform::kernel::EventObject;

namespace {

std::shared_ptr<EventObject> LookupEvent(HANDLE handle) {
  // The dynamic cast makes a live handle to another kind of object, such as a thread, fail the
  // same way as a closed one.
  auto event = platform::kernel::LookupHandleAs<EventObject>(handle);
  if (!event) SetLastError(ERROR_INVALID_HANDLE);
  return event;
}

}  // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
  HANDLE handle = platform::kernel::InsertHandle(std::make_shared<EventObject>(manualReset != 0, initialState != 0));
  // InsertHandle returns null only when the table has no slot left.
  if (handle == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return handle;
}

BOOL SetEvent(HANDLE handle) {
  auto event = LookupEvent(handle);
  if (!event) return FALSE;
  event->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
  auto event = LookupEvent(handle);
  if (!event) return FALSE;
  event->Reset();
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  // A program that draws and then waits without looking at its messages
  // (the game's console holding a line on the screen) is seen meanwhile.
  platform::desktop::PresentChangedWindows();
  std::shared_ptr<platform::kernel::Waitable> object =
      handle == GetCurrentThread() ? platform::kernel::CurrentThreadObject()
                                   : platform::kernel::LookupHandleAs<platform::kernel::Waitable>(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return object->Wait(milliseconds);
}

BOOL CloseHandle(HANDLE handle) {
  if (!platform::kernel::CloseHandleEntry(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// A recursive mutex lets the owning thread enter again, and each Enter needs a matching Leave.
void InitializeCriticalSection(CRITICAL_SECTION* section) { section->impl = new std::recursive_mutex; }

void EnterCriticalSection(CRITICAL_SECTION* section) {
  static_cast<std::recursive_mutex*>(section->impl)->lock();
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) {
  return static_cast<std::recursive_mutex*>(section->impl)->try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(CRITICAL_SECTION* section) {
  static_cast<std::recursive_mutex*>(section->impl)->unlock();
}

void DeleteCriticalSection(CRITICAL_SECTION* section) {
  delete static_cast<std::recursive_mutex*>(section->impl);
  section->impl = nullptr;
}

// add_fetch and sub_fetch return the new value, as InterlockedIncrement and InterlockedDecrement
// report.
LONG InterlockedIncrement(LONG volatile* target) { return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(LONG volatile* target) { return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
  // On failure the builtin writes the current value into comparand; on success comparand already
  // equals it. So the initial value is returned either way: with value 9 and comparand 8, nothing
  // changes and 9 comes back.
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
  // fetch_add returns the value before the addition.
  return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
void* InterlockedExchangePointer(void* volatile* target, void* value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
