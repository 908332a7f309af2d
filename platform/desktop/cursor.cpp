// The pointer the window manager wants, brought to the desktop driver.
#include "desktop/cursor.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/lock_order.h"
#include "desktop/desktop.h"
#include "desktop/desktop_driver.h"
#include "desktop/input_state.h"
#include "win/kernel.h"

namespace platform::desktop {
namespace {

struct WantedPointer {
  RankedMutex mutex{LockRank::kDesktopPointer};
  // Until the window manager says otherwise, the desktop's own pointer.
  std::uint64_t wantedKey = 0;
  std::shared_ptr<const CursorShape> wantedShape;
  bool wantedVisible = true;
  bool applied = false;
  std::uint64_t appliedKey = 0;
  bool appliedVisible = false;
  // Shapes gone since the last sync, for the driver to free.
  std::vector<std::uint64_t> gone;
  // Set with every change above, so that a sync with nothing to do takes
  // no lock.
  std::atomic<bool> changed{true};
};

WantedPointer& Pointer() {
  static auto* pointer = new WantedPointer;
  return *pointer;
}

}  // namespace

void WantCursor(std::uint64_t key, std::shared_ptr<const CursorShape> shape, bool visible) {
  {
    WantedPointer& pointer = Pointer();
    std::lock_guard lock(pointer.mutex);
    pointer.wantedKey = shape ? key : 0;
    pointer.wantedShape = std::move(shape);
    pointer.wantedVisible = visible;
    pointer.changed.store(true, std::memory_order_release);
  }
  SyncCursor();
}

void ForgetCursor(std::uint64_t key) {
  {
    WantedPointer& pointer = Pointer();
    std::lock_guard lock(pointer.mutex);
    pointer.gone.push_back(key);
    pointer.changed.store(true, std::memory_order_release);
  }
  SyncCursor();
}

void SyncCursor() {
  if (IsDesktopThread()) SyncCursorOnDesktopThread();
}

void SyncCursorOnDesktopThread() {
  WantedPointer& pointer = Pointer();
  if (!pointer.changed.load(std::memory_order_acquire)) return;
  const DesktopDriver& driver = ActiveDriver();
  std::lock_guard lock(pointer.mutex);
  pointer.changed.store(false, std::memory_order_relaxed);
  for (std::uint64_t key : pointer.gone) driver.forgetCursor(key);
  pointer.gone.clear();
  const bool changed =
      !pointer.applied || pointer.appliedKey != pointer.wantedKey || pointer.appliedVisible != pointer.wantedVisible;
  if (!changed) return;
  driver.showCursor(pointer.wantedKey, pointer.wantedKey != 0 ? pointer.wantedShape.get() : nullptr,
                    pointer.wantedVisible);
  pointer.applied = true;
  pointer.appliedKey = pointer.wantedKey;
  pointer.appliedVisible = pointer.wantedVisible;
}

void WarpCursor(POINT screenPoint) {
  NoteCursor(screenPoint);
  if (!IsDesktopThread()) return;
  struct Search {
    POINT point;
    HWND window = nullptr;
    RECT rect{};
  } search{screenPoint};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM param) {
        auto* search = reinterpret_cast<Search*>(param);
        RECT rect;
        if (!IsShown(window) || !GetWindowRect(window, &rect)) return TRUE;
        if (search->point.x < rect.left || search->point.x >= rect.right || search->point.y < rect.top ||
            search->point.y >= rect.bottom) {
          return TRUE;
        }
        search->window = window;
        search->rect = rect;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (search.window != nullptr) {
    ActiveDriver().warpCursor(search.window, screenPoint.x - search.rect.left, screenPoint.y - search.rect.top);
  }
}

}  // namespace platform::desktop
