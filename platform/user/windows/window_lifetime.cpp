// CreateWindowExA, DestroyWindow and IsWindow.
#include "gdi/window_surface.h"
#include "user/windows/window_lifetime.h"

#include <algorithm>
#include <functional>

#include "common/trace.h"
#include "desktop/desktop.h"
#include "user/input/desktop_input.h"
#include "user/menus/menu_table.h"
#include "user/menus/menu_windows.h"
#include "user/messages/message_filter.h"
#include "user/messages/timers.h"
#include "user/windows/names.h"
#include "user/windows/window_classes.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

RECT InitialRect(int x, int y, int width, int height, bool child) {
  // Top-level windows asking for a default get a window inside the
  // emulated display; children get nothing by default.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = child ? 0 : GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
    height = child ? 0 : GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
  }
  width = std::max(width, 0);
  height = std::max(height, 0);
  return RECT{x, y, x + width, y + height};
}

// With the mutex held: direct children in creation order.
std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<std::pair<std::uint64_t, HWND>> found;
  State().windows.ForEach([&](std::uint64_t key, const Window& window) {
    if (window.parent == parent) found.emplace_back(window.creationOrder, ToHwnd(key));
  });
  std::sort(found.begin(), found.end());
  std::vector<HWND> children;
  for (const auto& [order, child] : found) children.push_back(child);
  return children;
}

// With the mutex held: top-level windows that the window owns.
std::vector<HWND> OwnedBy(HWND owner) {
  std::vector<HWND> owned;
  State().windows.ForEach([&](std::uint64_t key, const Window& window) {
    if (window.owner == owner && !window.destroying) owned.push_back(ToHwnd(key));
  });
  return owned;
}

void MarkDestroying(HWND window) {
  if (Window* record = FindWindowRecord(window)) record->destroying = true;
  ++State().layoutGeneration;
  for (HWND child : ChildrenOf(window)) MarkDestroying(child);
}

// WM_DESTROY goes to a window before its children.
void SendDestroy(HWND window) {
  SendMessageA(window, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    std::lock_guard lock(State().mutex);
    children = ChildrenOf(window);
  }
  for (HWND child : children) SendDestroy(child);
}

// The window and all its children, children's children and so on.
std::vector<HWND> WindowAndDescendants(HWND window) {
  std::vector<HWND> family{window};
  std::lock_guard lock(State().mutex);
  for (std::size_t i = 0; i < family.size(); ++i)
    for (HWND child : ChildrenOf(family[i])) family.push_back(child);
  return family;
}

// WM_NCDESTROY goes to the children first; the record stays readable while
// the window handles it, then the window and everything queued for it go.
void FreeWindow(HWND window) {
  std::vector<HWND> children;
  {
    std::lock_guard lock(State().mutex);
    children = ChildrenOf(window);
  }
  for (HWND child : children) FreeWindow(child);
  SendMessageA(window, WM_NCDESTROY, 0, 0);

  UserState& state = State();
  std::lock_guard lock(state.mutex);
  std::unique_ptr<Window> record = state.windows.Remove(KeyOf(window));
  if (!record) return;
  ++state.layoutGeneration;
  record->windowClass->windowCount--;
  if (state.foreground == window) state.foreground = nullptr;
  if (ThreadQueue* queue = QueueOf(record->threadId)) {
    std::erase_if(queue->posted, [&](const QueuedMessage& queued) { return queued.msg.hwnd == window; });
    RemoveTimersOf(*queue, window);
  }
}

}  // namespace

bool ForgetFocusWithin(ThreadQueue& queue, HWND window) {
  auto inside = [&](HWND candidate) {
    return candidate != nullptr && (candidate == window || IsDescendant(candidate, window));
  };
  if (inside(queue.focus)) queue.focus = nullptr;
  if (!inside(queue.active)) return false;
  queue.active = nullptr;
  return true;
}

}  // namespace platform::user

using namespace platform::user;

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  HWND window = nullptr;
  {
    UserState& state = State();
    std::lock_guard lock(state.mutex);
    const DWORD threadId = CurrentQueue().threadId;
    std::shared_ptr<WindowClass> windowClass = FindClass(className, instance);
    if (!windowClass) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    if (parent != nullptr) {
      const Window* parentRecord = FindWindowRecord(parent);
      if (parentRecord == nullptr || parentRecord->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
    } else if (child) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    auto record = std::make_unique<Window>();
    record->windowClass = windowClass;
    record->procedure = windowClass->procedure;
    // Visibility comes from showing the window once it is made.
    record->style = style & ~WS_VISIBLE;
    record->exStyle = exStyle;
    record->parent = child ? parent : nullptr;
    record->owner = child ? nullptr : TopLevelOf(parent);
    record->threadId = threadId;
    record->rect = InitialRect(x, y, width, height, child);
    record->extraBytes.assign(static_cast<std::size_t>(windowClass->windowExtraBytes), 0);
    record->instance = instance;
    record->menu = menu;
    record->creationOrder = state.nextOrder++;
    windowClass->windowCount++;
    window = ToHwnd(state.windows.Add(std::move(record)));
    ++state.layoutGeneration;
  }
  VELMOR_TRACE_AT(platform::trace::kUser, "create %p class \"%s\" title \"%s\" style %08x parent %p",
                  static_cast<void*>(window), IsIntegerAtom(className) ? "#atom" : className,
                  windowName != nullptr ? windowName : "", style, static_cast<void*>(parent));

  CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                       windowName, className, exStyle};
  if (SendMessageA(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == 0) {
    FreeWindow(window);
    return nullptr;
  }
  if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    // A window that was never made takes nothing of the caller's along.
    {
      std::lock_guard lock(State().mutex);
      if (Window* record = FindWindowRecord(window)) record->menu = nullptr;
    }
    DestroyWindow(window);
    return nullptr;
  }
  if (!IsWindow(window)) return nullptr;  // destroyed while being made
  // A top-level window made with a menu shows its bar.
  if ((style & WS_CHILD) == 0 && menu != nullptr) UpdateMenuBar(window);
  if (style & WS_VISIBLE) ShowWindow(window, SW_SHOW);
  return window;
}

BOOL DestroyWindow(HWND window) {
  VELMOR_TRACE_AT(platform::trace::kUser, "destroy %p", static_cast<void*>(window));
  std::vector<HWND> owned;
  {
    std::lock_guard lock(State().mutex);
    // Only the window's own thread may destroy it.
    Window* record = FindOwnWindowOrFail(window);
    if (record == nullptr) return FALSE;
    // Already on its way out: the destruction in progress finishes it.
    if (record->destroying) return TRUE;
    owned = OwnedBy(window);
  }
  // Owned windows go before their owner.
  for (HWND ownedWindow : owned) DestroyWindow(ownedWindow);

  bool wasShown = false;
  bool wasActive = false;
  HMENU menu = nullptr;
  {
    std::lock_guard lock(State().mutex);
    Window* record = FindWindowRecord(window);
    if (record == nullptr || record->destroying) return TRUE;
    wasShown = record->parent == nullptr && (record->style & WS_VISIBLE) != 0;
    // A child's menu field is its control id; a top-level window's menu
    // goes with it.
    if ((record->style & WS_CHILD) == 0) menu = record->menu;
    wasActive = ForgetFocusWithin(CurrentQueue(), window);
    MarkDestroying(window);
  }
  if (wasShown) platform::desktop::HideTopLevel(window);
  SendDestroy(window);
  const std::vector<HWND> family = WindowAndDescendants(window);
  FreeWindow(window);
  // A menu destroyed already (or one the program destroys again afterwards)
  // is refused by its handle's check.
  if (menu != nullptr) RemoveMenuTree(menu);
  // Outside the window manager's lock: the drawing side takes its own lock
  // and asks about windows while holding it.
  for (HWND gone : family) platform::gdi::DropWindowSurface(gone);
  if (wasActive) DeactivateApplicationIfNoneActive();
  return TRUE;
}

BOOL IsWindow(HWND window) {
  std::lock_guard lock(State().mutex);
  return FindWindowRecord(window) != nullptr ? TRUE : FALSE;
}
