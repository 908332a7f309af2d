// The desktop pointer through SDL cursors.
#include "backend/cursor.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "backend/input_state.h"
#include "backend/sdl_video.h"
#include "win/kernel.h"

namespace platform::backend {
namespace {

// State shared between the threads that ask for a cursor and the video thread that applies it, all
// guarded by mutex: WantCursor writes the wanted fields, the applied fields record what SyncCursor
// last gave SDL, made caches SDL cursors by key, and gone queues keys whose cursors are to be
// freed.
struct DesktopCursors {
  std::mutex mutex;
  // Until the window manager says otherwise, the desktop's own pointer.
  std::uint64_t wantedKey = 0;
  std::shared_ptr<const CursorShape> wantedShape;
  bool wantedVisible = true;
  // False until the first sync, so that sync applies even when the wanted fields match the applied
  // defaults.
  bool applied = false;
  std::uint64_t appliedKey = 0;
  bool appliedVisible = false;
  // Made on the video thread; null where SDL could not make one (the
  // dummy driver has no system cursors), which shows the default pointer.
  std::unordered_map<std::uint64_t, SDL_Cursor*> made;
  // Keys from ForgetCursor; their cursors are freed in SyncCursor, which touches SDL only on the
  // video thread.
  std::vector<std::uint64_t> gone;
};

DesktopCursors& Cursors() {
  // Allocated once and never deleted, so it stays usable while the program exits.
  static auto* cursors = new DesktopCursors;
  return *cursors;
}

SDL_SystemCursor SystemCursorFor(int id) {
  switch (id) {
    case 32513:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514:
      return SDL_SYSTEM_CURSOR_WAIT;
    case 32515:
      return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642:
      return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643:
      return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648:
      return SDL_SYSTEM_CURSOR_NO;
    case 32649:
      return SDL_SYSTEM_CURSOR_HAND;
    case 32650:
      return SDL_SYSTEM_CURSOR_WAITARROW;
    default:
      // Any id not listed above gives the plain arrow.
      return SDL_SYSTEM_CURSOR_ARROW;
  }
}

bool PlaneBit(const std::vector<std::uint8_t>& plane, int rowBytes, int x, int y) {
  // Rows are rowBytes wide with the leftmost pixel in the high bit; x = 9 reads bit 6 of byte 1 in
  // row y.
  return (plane[static_cast<std::size_t>(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

// SDL's data and mask bits from the AND and XOR planes: AND 0 draws the
// XOR colour (0 black, 1 white), AND 1 keeps the screen (XOR 1 inverts it).
SDL_Cursor* MakeDrawnCursor(const CursorShape& shape) {
  // SDL wants the width as a multiple of 8: a width of 10 becomes 16, two bytes a row, with the
  // added pixels 0 in both data and mask.
  const int sdlWidth = (shape.width + 7) / 8 * 8;
  const int sdlRowBytes = sdlWidth / 8;
  std::vector<Uint8> data(static_cast<std::size_t>(sdlRowBytes) * shape.height);
  std::vector<Uint8> mask(data.size());
  for (int y = 0; y < shape.height; ++y) {
    for (int x = 0; x < shape.width; ++x) {
      const bool andBit = PlaneBit(shape.andPlane, shape.RowBytes(), x, y);
      const bool xorBit = PlaneBit(shape.xorPlane, shape.RowBytes(), x, y);
      const std::size_t at = static_cast<std::size_t>(y) * sdlRowBytes + x / 8;
      const Uint8 bit = static_cast<Uint8>(0x80 >> (x % 8));
      // The data bit is set where AND and XOR agree, black (0,0) and inverting (1,1) pixels; the
      // mask bit marks the opaque ones, those with AND 0.
      if (andBit == xorBit) data[at] |= bit;
      if (!andBit) mask[at] |= bit;
    }
  }
  return SDL_CreateCursor(data.data(), mask.data(), sdlWidth, shape.height, shape.hotX, shape.hotY);
}

SDL_Cursor* MakeCursor(const CursorShape& shape) {
  // A non-zero systemId picks one of SDL's stock cursors instead of a drawing.
  if (shape.systemId != 0) return SDL_CreateSystemCursor(SystemCursorFor(shape.systemId));
  return MakeDrawnCursor(shape);
}

// With the mutex held, on the video thread.
void FreeGoneCursors(DesktopCursors& cursors) {
  // Keys with no made cursor are skipped, so a key forgotten twice is freed once.
  for (std::uint64_t key : cursors.gone) {
    auto found = cursors.made.find(key);
    if (found == cursors.made.end()) continue;
    if (found->second != nullptr) SDL_FreeCursor(found->second);
    cursors.made.erase(found);
  }
  cursors.gone.clear();
}

}  // namespace

void WantCursor(std::uint64_t key, std::shared_ptr<const CursorShape> shape, bool visible) {
  {
    DesktopCursors& cursors = Cursors();
    std::lock_guard lock(cursors.mutex);
    // Without a shape the key drops to 0, which SyncCursor shows as the default pointer.
    cursors.wantedKey = shape ? key : 0;
    cursors.wantedShape = std::move(shape);
    cursors.wantedVisible = visible;
  }
  // Applies at once on the video thread; from any other thread the change waits for a later
  // SyncCursor there.
  SyncCursor();
}

void ForgetCursor(std::uint64_t key) {
  {
    DesktopCursors& cursors = Cursors();
    std::lock_guard lock(cursors.mutex);
    cursors.gone.push_back(key);
  }
  SyncCursor();
}

void SyncCursor() {
  if (!IsVideoThread()) return;
  DesktopCursors& cursors = Cursors();
  std::lock_guard lock(cursors.mutex);
  // Worked out before the gone keys are freed; a change of key or of visibility both call for a
  // new SDL cursor state.
  const bool changed =
      !cursors.applied || cursors.appliedKey != cursors.wantedKey || cursors.appliedVisible != cursors.wantedVisible;
  // SDL must not be left showing a cursor about to be freed.
  if (std::find(cursors.gone.begin(), cursors.gone.end(), cursors.appliedKey) != cursors.gone.end()) {
    SDL_SetCursor(SDL_GetDefaultCursor());
  }
  FreeGoneCursors(cursors);
  // Gone cursors are freed even when nothing else changed, so a forgotten key never waits for a
  // cursor change.
  if (!changed) return;
  const bool show = cursors.wantedVisible;
  // Key 0 means the desktop's own pointer.
  if (show && cursors.wantedKey == 0) {
    SDL_SetCursor(SDL_GetDefaultCursor());
  } else if (show) {
    auto found = cursors.made.find(cursors.wantedKey);
    if (found == cursors.made.end()) {
      // SDL cursors are made the first time a key is shown and cached even when MakeCursor gives
      // null, so a failed one is not made again.
      found = cursors.made.emplace(cursors.wantedKey, MakeCursor(*cursors.wantedShape)).first;
    }
    SDL_SetCursor(found->second != nullptr ? found->second : SDL_GetDefaultCursor());
  }
  // Hiding sets no cursor: the one already set stays, only its visibility changes.
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  cursors.applied = true;
  cursors.appliedKey = cursors.wantedKey;
  cursors.appliedVisible = cursors.wantedVisible;
}

void WarpCursor(POINT screenPoint) {
  // The position is noted on any thread; only the video thread moves SDL's pointer.
  NoteCursor(screenPoint);
  if (!IsVideoThread()) return;
  struct Search {
    POINT point;
    SDL_Window* desktopWindow = nullptr;
    RECT rect{};
  } search{screenPoint};
  // Walks this thread's windows for the first desktop-backed one whose screen rect holds the
  // point; right and bottom edges are outside, so a point on them is not in that window.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM param) {
        auto* search = reinterpret_cast<Search*>(param);
        SDL_Window* desktopWindow = DesktopWindowOf(window);
        RECT rect;
        if (desktopWindow == nullptr || !GetWindowRect(window, &rect)) return TRUE;
        if (search->point.x < rect.left || search->point.x >= rect.right || search->point.y < rect.top ||
            search->point.y >= rect.bottom) {
          return TRUE;
        }
        search->desktopWindow = desktopWindow;
        search->rect = rect;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (search.desktopWindow != nullptr) {
    // SDL wants coordinates within the window: (150, 90) over a window at (100, 50) warps to (50,
    // 40). A point over no desktop window moves nothing.
    SDL_WarpMouseInWindow(search.desktopWindow, screenPoint.x - search.rect.left, screenPoint.y - search.rect.top);
  }
}

}  // namespace platform::backend
