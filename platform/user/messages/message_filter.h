// Which messages a PeekMessageA or GetMessageA call may return.
#pragma once

#include "user/windows/user_state.h"

namespace platform::user {

// The window filter that selects thread messages (those posted without a window).
inline HWND const kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

struct MessageFilter {
  HWND window = nullptr;
  UINT first = 0;
  UINT last = 0;

  bool AllowsMessage(UINT message) const {
    if (first == 0 && last == 0) return true;
    // A reversed range selects everything outside the gap between them.
    if (first > last) return message >= first || message <= last;
    return message >= first && message <= last;
  }

  // Whether the filter lets through any system message (below WM_USER):
  // every message the desktop's events become is one. A look for the
  // program's own messages only (its private and registered ones) takes
  // nothing from outside the program: the desktop's events, and the
  // activation or the session's end they bring, wait for a look that can
  // take them, and do not run inside a caller that only clears its own
  // wake-ups, maybe with its own locks held.
  bool AllowsSystemMessages() const {
    if (first == 0 && last == 0) return true;
    // A reversed range lets through everything up to `last`.
    if (first > last) return true;
    return first < WM_USER;
  }

  // With State().mutex held: a null filter takes every message of the
  // thread; a window takes its own messages and its children's.
  bool AllowsWindow(HWND target) const {
    if (window == nullptr) return true;
    if (window == kThreadMessagesOnly) return target == nullptr;
    return target == window || (target != nullptr && IsDescendant(target, window));
  }

  bool Allows(const MSG& msg) const { return AllowsMessage(msg.message) && AllowsWindow(msg.hwnd); }
};

}  // namespace platform::user
