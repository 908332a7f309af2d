#include "user/messages/modal_loop.h"

#include <pthread.h>

#include <cstdint>

namespace platform::user {
namespace {

struct StackBounds {
  std::uintptr_t low = 0;
  std::uintptr_t high = 0;
  bool known = false;
};

StackBounds ThreadStack() {
  StackBounds bounds;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return bounds;
  void* address = nullptr;
  std::size_t size = 0;
  if (pthread_attr_getstack(&attributes, &address, &size) == 0) {
    bounds.low = reinterpret_cast<std::uintptr_t>(address);
    bounds.high = bounds.low + size;
    bounds.known = true;
  }
  pthread_attr_destroy(&attributes);
  return bounds;
}

}  // namespace

bool OnThreadsOwnStack() {
  // Asked once per thread: reading the main thread's stack costs a look at
  // the process's memory map.
  thread_local const StackBounds bounds = ThreadStack();
  if (!bounds.known) return true;
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  return here >= bounds.low && here < bounds.high;
}

bool IsInputMessage(UINT message) {
  return (message >= WM_KEYDOWN && message <= 0x0108) || (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK);
}

bool NextModalMessage(HWND owner, WPARAM why, HWND modal, MSG* msg) {
  bool idleSent = false;
  while (!PeekMessageA(msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!idleSent && owner != nullptr) {
      SendMessageA(owner, WM_ENTERIDLE, why, reinterpret_cast<LPARAM>(modal));
      idleSent = true;
      // The owner may have queued something or ended the loop.
      continue;
    }
    if (!IsWindow(modal)) {
      // Gone meanwhile: an empty message lets the loop see it.
      *msg = MSG{};
      return true;
    }
    WaitMessage();
    idleSent = false;
  }
  if (msg->message != WM_QUIT) return true;
  PostQuitMessage(static_cast<int>(msg->wParam));
  return false;
}

}  // namespace platform::user
