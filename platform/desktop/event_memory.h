// What the translation of desktop events remembers from one event to the
// next. Used on the desktop thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

#include "desktop/desktop_events.h"
#include "win/user.h"

namespace platform::desktop {

// The key whose text the desktop may send next: what a key typed is
// learnt from the text that follows its key-down event.
struct TextKey {
  BYTE virtualKey;
  bool shift;
  bool capsLock;
};

struct LastClick {
  HWND window = nullptr;
  MouseButton button = MouseButton::kLeft;
  std::uint32_t timeMs = 0;
  int x = 0;
  int y = 0;
};

struct EventMemory {
  std::optional<TextKey> textKey;
  std::optional<LastClick> lastClick;
  // A window lost the desktop's focus in this batch of events.
  bool focusLost = false;
  // A change of the focus is being carried out (the program's windows
  // told), and the changes the desktop reported meanwhile, in their order.
  bool changingFocus = false;
  std::deque<std::pair<HWND, bool>> laterFocus;
};

EventMemory& TheEventMemory();

}  // namespace platform::desktop
