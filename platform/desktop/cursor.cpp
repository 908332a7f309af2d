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

// Holds both what the window manager asked for (wanted*) and what the driver last showed
// (applied*), all under one mutex. A sync compares the two and calls the driver only when the key
// or the visibility differs; the shape itself is never compared, since the key names it.
struct WantedPointer {
  RankedMutex mutex{LockRank::kDesktopPointer};
  // Until the window manager says otherwise, the desktop's own pointer.
  std::uint64_t wantedKey = 0;
  std::shared_ptr<const CursorShape> wantedShape;
  bool wantedVisible = true;
  // False until the first sync, so that sync calls showCursor even when the wanted values equal
  // the defaults.
  bool applied = false;
  std::uint64_t appliedKey = 0;
  bool appliedVisible = false;
  // Shapes gone since the last sync, for the driver to free.
  std::vector<std::uint64_t> gone;
  // Set with every change above, so that a sync with nothing to do takes
  // no lock.
  std::atomic<bool> changed{true};
};

// Allocated once and never deleted, so the state outlives static destructors.
WantedPointer& Pointer() {
  static auto* pointer = new WantedPointer;
  return *pointer;
}

// Rounds to the nearest length and never returns less than 1; e.g. length 4 shown at 960 for 640
// gives (3840 + 320) / 640 = 6.
int ScaledLength(int length, int shown, int screen) {
  return std::max(1, static_cast<int>((static_cast<long long>(length) * shown + screen / 2) / screen));
}

// Reads pixel x of row y, most significant bit first, with rows rowBytes apart.
bool Bit(const std::vector<std::uint8_t>& plane, int rowBytes, int x, int y) {
  return ((plane[static_cast<std::size_t>(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1) != 0;
}

}  // namespace

CursorShape ScaleCursorShape(const CursorShape& shape, int shownWidth, int screenWidth, int shownHeight,
                             int screenHeight) {
  const bool unscaled = shownWidth == screenWidth && shownHeight == screenHeight;
  // A system cursor, an unscaled screen, a non-positive size or an empty shape comes back
  // unchanged.
  if (shape.systemId != 0 || unscaled || shownWidth <= 0 || screenWidth <= 0 || shownHeight <= 0 || screenHeight <= 0 ||
      shape.width <= 0 || shape.height <= 0) {
    return shape;
  }
  CursorShape scaled;
  scaled.width = ScaledLength(shape.width, shownWidth, screenWidth);
  scaled.height = ScaledLength(shape.height, shownHeight, screenHeight);
  // The hot spot truncates rather than rounds: hotX 3 at 960 for 640 gives 2880 / 640 = 4.
  scaled.hotX = static_cast<int>(static_cast<long long>(shape.hotX) * shownWidth / screenWidth);
  scaled.hotY = static_cast<int>(static_cast<long long>(shape.hotY) * shownHeight / screenHeight);
  const int rowBytes = scaled.RowBytes();
  // Where no pixel is set, the screen shows through (AND 1, XOR 0).
  scaled.andPlane.assign(static_cast<std::size_t>(rowBytes) * scaled.height, 0xFF);
  scaled.xorPlane.assign(scaled.andPlane.size(), 0);
  for (int y = 0; y < scaled.height; ++y) {
    // Nearest-neighbour sampling maps each scaled row back by truncation; the min keeps the index
    // inside the source even though the rounded scaled size can exceed an exact scale.
    const int fromY =
        std::min(static_cast<int>(static_cast<long long>(y) * screenHeight / shownHeight), shape.height - 1);
    for (int x = 0; x < scaled.width; ++x) {
      const int fromX =
          std::min(static_cast<int>(static_cast<long long>(x) * screenWidth / shownWidth), shape.width - 1);
      const std::size_t at = static_cast<std::size_t>(y) * rowBytes + x / 8;
      const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
      if (!Bit(shape.andPlane, shape.RowBytes(), fromX, fromY)) scaled.andPlane[at] &= static_cast<std::uint8_t>(~bit);
      if (Bit(shape.xorPlane, shape.RowBytes(), fromX, fromY)) scaled.xorPlane[at] |= bit;
    }
  }
  return scaled;
}

void WantCursor(std::uint64_t key, std::shared_ptr<const CursorShape> shape, bool visible) {
  {
    WantedPointer& pointer = Pointer();
    std::lock_guard lock(pointer.mutex);
    // A null shape forces key 0, so the sync hands the driver no shape.
    pointer.wantedKey = shape ? key : 0;
    pointer.wantedShape = std::move(shape);
    pointer.wantedVisible = visible;
    pointer.changed.store(true, std::memory_order_release);
  }
  // Called after the lock's scope ends, because SyncCursorOnDesktopThread takes the same mutex.
  SyncCursor();
}

void ForgetCursor(std::uint64_t key) {
  {
    WantedPointer& pointer = Pointer();
    std::lock_guard lock(pointer.mutex);
    // Only queued here; the driver frees it on the desktop thread at the next sync.
    pointer.gone.push_back(key);
    pointer.changed.store(true, std::memory_order_release);
  }
  SyncCursor();
}

void SyncCursor() {
  // Off the desktop thread nothing happens now; changed stays set, so the desktop thread applies
  // the change when ServiceDesktop next syncs.
  if (IsDesktopThread()) SyncCursorOnDesktopThread();
}

void SyncCursorOnDesktopThread() {
  WantedPointer& pointer = Pointer();
  // The acquire load pairs with the setters' release store, so a sync with nothing to do takes no
  // lock.
  if (!pointer.changed.load(std::memory_order_acquire)) return;
  const DesktopDriver& driver = ActiveDriver();
  std::lock_guard lock(pointer.mutex);
  // Cleared under the lock; setters also lock, so any later change is stored after this unlock and
  // sets the flag again.
  pointer.changed.store(false, std::memory_order_relaxed);
  for (std::uint64_t key : pointer.gone) driver.forgetCursor(key);
  pointer.gone.clear();
  const bool changed =
      !pointer.applied || pointer.appliedKey != pointer.wantedKey || pointer.appliedVisible != pointer.wantedVisible;
  if (!changed) return;
  // Key 0 passes a null shape, meaning the desktop's own pointer.
  driver.showCursor(pointer.wantedKey, pointer.wantedKey != 0 ? pointer.wantedShape.get() : nullptr,
                    pointer.wantedVisible);
  pointer.applied = true;
  pointer.appliedKey = pointer.wantedKey;
  pointer.appliedVisible = pointer.wantedVisible;
}

void WarpCursor(POINT screenPoint) {
  // Noted first, so GetCursorPos reports the point even when the caller is not the desktop thread.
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
        // Rectangles are half-open: a point on the right or bottom edge falls outside.
        if (!IsShown(window) || !GetWindowRect(window, &rect)) return TRUE;
        if (search->point.x < rect.left || search->point.x >= rect.right || search->point.y < rect.top ||
            search->point.y >= rect.bottom) {
          return TRUE;
        }
        search->window = window;
        search->rect = rect;
        // Stops at the first shown window, in enumeration order, that contains the point.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (search.window != nullptr) {
    // The driver takes the point relative to the window's top-left corner.
    ActiveDriver().warpCursor(search.window, screenPoint.x - search.rect.left, screenPoint.y - search.rect.top);
  }
}

}  // namespace platform::desktop
