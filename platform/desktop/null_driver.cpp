// The null desktop driver: a desktop that exists only in memory. Its windows
// are frame buffers of their desktop size, whatever is presented is drawn
// into them (scaled as a real desktop would) and recorded for tests, its
// input is what tests script, and its message boxes answer as tests say.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/lock_order.h"
#include "desktop/desktop_driver.h"
#include "desktop/desktop_events.h"
#include "desktop/frame_record.h"
#include "platform/testing/desktop.h"
#include "user/dialogs/message_box_buttons.h"

namespace platform::desktop {
namespace {

// Scripted modifiers go to the core as they are.
static_assert(unsigned{platform::test_hooks::kScriptShift} == kShiftDown &&
              unsigned{platform::test_hooks::kScriptCapsLock} == kCapsLockOn &&
              unsigned{platform::test_hooks::kScriptNumLock} == kNumLockOn &&
              unsigned{platform::test_hooks::kScriptScrollLock} == kScrollLockOn);

// Events handled in one pump, as a real desktop's would be.
constexpr int kEventsPerPump = 256;

struct NullWindow {
  std::string title;
  int width = 0;
  int height = 0;
  // The frame recorded before the last, drawn over by the next.
  std::vector<std::uint32_t> spare;
};

struct Key {
  HWND window;
  DesktopKey key;
  bool down;
  bool repeat;
  unsigned modifiers;
};
struct Text {
  std::string utf8;
};
struct Motion {
  HWND window;
  int x, y;
};
struct Button {
  HWND window;
  MouseButton button;
  bool down;
  int x, y;
};
struct Focus {
  HWND window;
  bool gained;
};
struct Close {
  HWND window;
};
struct Resize {
  HWND window;
  int width, height;
};
using ScriptedEvent = std::variant<Key, Text, Motion, Button, Focus, Close, Resize>;

struct NullDesktop {
  RankedMutex mutex{LockRank::kNullDesktop};
  std::unordered_map<HWND, NullWindow> windows;
  std::deque<ScriptedEvent> script;
  // Whether the script may hold events, so that a pump with none takes no lock.
  std::atomic<bool> scripted{false};
  // The desktop thread sleeping for its events: scripted ones, or a wake.
  ConditionVariable eventsOrWake;
  bool woken = false;
  // Message boxes.
  int answer = 0;
  bool answerByInput = false;
  std::vector<platform::test_hooks::MessageBoxRecord> boxes;
  // The pointer.
  platform::test_hooks::DesktopPointer pointer{true, 0, 0, 0};
};

NullDesktop& TheNullDesktop() {
  static auto* desktop = new NullDesktop;
  return *desktop;
}

void Script(ScriptedEvent event) {
  NullDesktop& desktop = TheNullDesktop();
  std::lock_guard lock(desktop.mutex);
  desktop.script.push_back(std::move(event));
  desktop.scripted.store(true, std::memory_order_release);
  desktop.eventsOrWake.notify_all();
}

bool Start() { return true; }

bool Show(HWND window, const char* title, int width, int height) {
  NullDesktop& desktop = TheNullDesktop();
  std::lock_guard lock(desktop.mutex);
  desktop.windows[window] = NullWindow{title != nullptr ? title : "", width, height, {}};
  return true;
}

void Hide(HWND window) {
  NullDesktop& desktop = TheNullDesktop();
  std::lock_guard lock(desktop.mutex);
  desktop.windows.erase(window);
}

void SetTitle(HWND window, const char* title) {
  NullDesktop& desktop = TheNullDesktop();
  std::lock_guard lock(desktop.mutex);
  if (auto found = desktop.windows.find(window); found != desktop.windows.end()) found->second.title = title;
}

void SetSize(HWND window, int width, int height) {
  NullDesktop& desktop = TheNullDesktop();
  std::lock_guard lock(desktop.mutex);
  if (auto found = desktop.windows.find(window); found != desktop.windows.end()) {
    found->second.width = width;
    found->second.height = height;
  }
}

bool GetSize(HWND window, int* width, int* height) {
  NullDesktop& desktop = TheNullDesktop();
  std::lock_guard lock(desktop.mutex);
  auto found = desktop.windows.find(window);
  if (found == desktop.windows.end()) return false;
  *width = found->second.width;
  *height = found->second.height;
  return true;
}

std::vector<std::uint32_t> TakeSpareFrame(HWND window) {
  NullDesktop& desktop = TheNullDesktop();
  std::lock_guard lock(desktop.mutex);
  auto found = desktop.windows.find(window);
  return found == desktop.windows.end() ? std::vector<std::uint32_t>{} : std::move(found->second.spare);
}

void KeepSpareFrame(HWND window, std::vector<std::uint32_t> pixels) {
  NullDesktop& desktop = TheNullDesktop();
  std::lock_guard lock(desktop.mutex);
  if (auto found = desktop.windows.find(window); found != desktop.windows.end()) {
    found->second.spare = std::move(pixels);
  }
}

// Draws the frame into a black picture of the desktop window's size, each
// pixel taken from the nearest of the frame: the frame's column for each
// shown column is worked out once, and a frame shown at its own width
// copies whole rows.
bool Present(HWND window, const Frame& frame, const Placement& placed) {
  int width = 0;
  int height = 0;
  if (!GetSize(window, &width, &height) || frame.width <= 0 || frame.height <= 0) return false;
  // Shown as it is over the whole window: only the rows that changed are
  // drawn over what the window showed.
  const bool asItIs = placed.x == 0 && placed.y == 0 && placed.width == frame.width &&
                      placed.height == frame.height && width == frame.width && height == frame.height;
  if (asItIs && frame.changedRows != nullptr &&
      RecordChangedRows(window, width, height, frame.pixels, frame.changedRows)) {
    return true;
  }
  std::vector<std::uint32_t> shown = TakeSpareFrame(window);
  shown.resize(static_cast<std::size_t>(width) * height);
  const int firstX = std::clamp(placed.x, 0, width);
  const int endX = static_cast<int>(std::clamp(static_cast<long long>(placed.x) + placed.width,
                                               static_cast<long long>(firstX), static_cast<long long>(width)));
  // The spare holds an old frame: black goes wherever the frame does not.
  const bool coversAll = firstX == 0 && endX == width && placed.y <= 0 &&
                         static_cast<long long>(placed.y) + placed.height >= height;
  if (!coversAll) std::fill(shown.begin(), shown.end(), 0u);
  const bool ownWidth = placed.width == frame.width;
  std::vector<int> columns;
  if (!ownWidth) {
    columns.reserve(static_cast<std::size_t>(endX - firstX));
    for (int toX = firstX; toX < endX; ++toX) {
      columns.push_back(static_cast<int>(static_cast<long long>(toX - placed.x) * frame.width / placed.width));
    }
  }
  for (int y = 0; y < placed.height; ++y) {
    const int toY = placed.y + y;
    if (toY < 0 || toY >= height) continue;
    const std::uint32_t* from =
        frame.pixels + static_cast<std::size_t>(static_cast<long long>(y) * frame.height / placed.height) * frame.width;
    std::uint32_t* to = shown.data() + static_cast<std::size_t>(toY) * width;
    if (ownWidth) {
      std::copy(from + (firstX - placed.x), from + (endX - placed.x), to + firstX);
    } else {
      for (int i = 0; i < endX - firstX; ++i) to[firstX + i] = from[columns[static_cast<std::size_t>(i)]];
    }
  }
  KeepSpareFrame(window, RecordFrame(window, width, height, std::move(shown)));
  return true;
}

void Deliver(const ScriptedEvent& event) {
  struct Visitor {
    void operator()(const Key& e) const { KeyEvent(e.window, e.key, e.down, e.repeat, e.modifiers); }
    void operator()(const Text& e) const { TextEvent(e.utf8.c_str()); }
    void operator()(const Motion& e) const { MouseMotionEvent(e.window, e.x, e.y); }
    void operator()(const Button& e) const { MouseButtonEvent(e.window, e.button, e.down, e.x, e.y); }
    void operator()(const Focus& e) const { FocusEvent(e.window, e.gained); }
    void operator()(const Close& e) const { CloseEvent(e.window); }
    void operator()(const Resize& e) const {
      // The user resized the desktop window: what it showed is gone.
      SetSize(e.window, e.width, e.height);
      ExposedEvent(e.window);
    }
  };
  std::visit(Visitor{}, event);
}

void PumpScript() {
  NullDesktop& desktop = TheNullDesktop();
  for (int handled = 0; handled < kEventsPerPump && desktop.scripted.load(std::memory_order_acquire); ++handled) {
    ScriptedEvent event;
    {
      std::lock_guard lock(desktop.mutex);
      if (desktop.script.empty()) {
        desktop.scripted.store(false, std::memory_order_relaxed);
        break;
      }
      event = std::move(desktop.script.front());
      desktop.script.pop_front();
    }
    Deliver(event);
  }
  EndOfEvents();
}

bool WaitForEvents(int timeoutMs) {
  NullDesktop& desktop = TheNullDesktop();
  std::unique_lock lock(desktop.mutex);
  const auto ready = [&] { return desktop.woken || !desktop.script.empty(); };
  if (timeoutMs < 0) desktop.eventsOrWake.wait(lock, ready);
  else desktop.eventsOrWake.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
  desktop.woken = false;
  return true;
}

void WakeWait() {
  NullDesktop& desktop = TheNullDesktop();
  std::lock_guard lock(desktop.mutex);
  desktop.woken = true;
  desktop.eventsOrWake.notify_all();
}

int AnswerMessageBox(HWND, const char* text, const char* caption, UINT type) {
  NullDesktop& desktop = TheNullDesktop();
  std::lock_guard lock(desktop.mutex);
  // Shown in the window and answered by scripted input instead.
  if (desktop.answerByInput) return 0;
  desktop.boxes.push_back({text, caption, type});
  return desktop.answer != 0 ? desktop.answer : platform::user::ButtonsOf(type).ids[0];
}

void ShowPointer(std::uint64_t, const CursorShape* shape, bool visible) {
  NullDesktop& desktop = TheNullDesktop();
  std::lock_guard lock(desktop.mutex);
  desktop.pointer =
      platform::test_hooks::DesktopPointer{visible, shape != nullptr ? shape->systemId : 0,
                                        shape != nullptr ? shape->width : 0, shape != nullptr ? shape->height : 0};
}

void ForgetPointer(std::uint64_t) {}

void WarpPointer(HWND, int, int) {}

// Headless there is no real display: the emulated screen keeps its own size.
bool NoDisplay(int*, int*, int*) { return false; }

constexpr DesktopDriver kNullDriver{
    .version = kDesktopDriverVersion,
    .name = "null",
    .start = Start,
    .show = Show,
    .hide = Hide,
    .setTitle = SetTitle,
    .setSize = SetSize,
    .getSize = GetSize,
    .present = Present,
    .pumpEvents = PumpScript,
    .waitForEvents = WaitForEvents,
    .wakeWait = WakeWait,
    .messageBox = AnswerMessageBox,
    .showCursor = ShowPointer,
    .forgetCursor = ForgetPointer,
    .warpCursor = WarpPointer,
    .displayMode = NoDisplay,
};

}  // namespace

const DesktopDriver& NullDesktopDriver() { return kNullDriver; }

}  // namespace platform::desktop

namespace platform::test_hooks {

using desktop::Script;

void ScriptKey(HWND__* window, const ScriptedKey& key, bool down, unsigned modifiers, bool repeat) {
  Script(desktop::Key{window, desktop::DesktopKey{key.virtualKey, key.sidedKey, key.scanCode, key.extended}, down,
                      repeat, modifiers});
}

void ScriptText(const char* utf8) { Script(desktop::Text{utf8 != nullptr ? utf8 : ""}); }

void ScriptMouseMove(HWND__* window, int x, int y) { Script(desktop::Motion{window, x, y}); }

void ScriptMouseButton(HWND__* window, ScriptedButton button, bool down, int x, int y) {
  const desktop::MouseButton which = button == ScriptedButton::kRight    ? desktop::MouseButton::kRight
                                     : button == ScriptedButton::kMiddle ? desktop::MouseButton::kMiddle
                                                                         : desktop::MouseButton::kLeft;
  Script(desktop::Button{window, which, down, x, y});
}

void ScriptFocus(HWND__* window, bool gained) { Script(desktop::Focus{window, gained}); }

void ScriptClose(HWND__* window) { Script(desktop::Close{window}); }

void ScriptDesktopResize(HWND__* window, int width, int height) { Script(desktop::Resize{window, width, height}); }

DesktopPointer ShownPointer() {
  auto& desktop = desktop::TheNullDesktop();
  std::lock_guard lock(desktop.mutex);
  return desktop.pointer;
}

void SetMessageBoxAnswer(int answer) {
  auto& desktop = desktop::TheNullDesktop();
  std::lock_guard lock(desktop.mutex);
  desktop.answer = answer;
}

}  // namespace platform::test_hooks

namespace platform::desktop {

bool NullDesktopAnswersByInput() {
  NullDesktop& desktop = TheNullDesktop();
  std::lock_guard lock(desktop.mutex);
  return desktop.answerByInput;
}

}  // namespace platform::desktop

namespace platform::test_hooks {

void AnswerMessageBoxesByInput(bool on) {
  auto& desktop = desktop::TheNullDesktop();
  std::lock_guard lock(desktop.mutex);
  desktop.answerByInput = on;
}

const std::vector<MessageBoxRecord>& MessageBoxesShown() { return desktop::TheNullDesktop().boxes; }

void ClearMessageBoxesShown() {
  auto& desktop = desktop::TheNullDesktop();
  std::lock_guard lock(desktop.mutex);
  desktop.boxes.clear();
}

}  // namespace platform::test_hooks
