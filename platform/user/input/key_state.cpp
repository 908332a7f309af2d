// The calling thread's key state (GetKeyboardState, SetKeyboardState,
// GetKeyState) and the desktop's (GetAsyncKeyState).
#include "user/input/key_state.h"

#include <array>
#include <cstring>

#include "desktop/desktop.h"

namespace platform::user {
namespace {

// Each thread has its own table, all keys up and untoggled at start; NoteRetrievedInput and
// SetKeyboardState change it.
thread_local std::array<BYTE, 256> tKeyState{};

// The Shift scan code read as the right Shift; any other Shift scan code is taken as the left one.
inline constexpr BYTE kRightShiftScanCode = 0x36;

struct SidePair {
  BYTE generic, left, right;
};
inline constexpr SidePair kSidePairs[] = {
    {VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
    {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
    {VK_MENU, VK_LMENU, VK_RMENU},
};

// The Shift, Ctrl or Alt pair that a generic, left or right key belongs to; null for any other
// key.
const SidePair* PairOf(BYTE key) {
  for (const SidePair& pair : kSidePairs) {
    if (key == pair.generic || key == pair.left || key == pair.right) return &pair;
  }
  return nullptr;
}

void Press(BYTE* state, BYTE key) {
  // The toggle bit flips only on an up-to-down change, so repeated down messages of a held key do
  // not flip it again.
  if (!(state[key] & kKeyDown)) state[key] ^= kKeyToggled;
  state[key] |= kKeyDown;
}

// Clears only the down bit; the toggle bit stays.
void Release(BYTE* state, BYTE key) { state[key] &= static_cast<BYTE>(~kKeyDown); }

struct MouseButton {
  UINT down, doubleClick, up;
  BYTE key;
};
inline constexpr MouseButton kMouseButtons[] = {
    {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP, VK_LBUTTON},
    {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_RBUTTONUP, VK_RBUTTON},
    {WM_MBUTTONDOWN, WM_MBUTTONDBLCLK, WM_MBUTTONUP, VK_MBUTTON},
};

}  // namespace

BYTE SidedVirtualKey(BYTE virtualKey, BYTE scanCode, bool extended) {
  switch (virtualKey) {
    case VK_SHIFT:
      return scanCode == kRightShiftScanCode ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL:
      // Ctrl and Alt are told apart by the extended flag rather than by the scan code.
      return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
      return extended ? VK_RMENU : VK_LMENU;
    default:
      return 0;
  }
}

void ApplyKeyTransition(BYTE* state, BYTE virtualKey, BYTE sidedKey, bool down) {
  const SidePair* pair = sidedKey != 0 ? PairOf(sidedKey) : nullptr;
  if (pair == nullptr) {
    down ? Press(state, virtualKey) : Release(state, virtualKey);
    return;
  }
  // Both entries are pressed, each keeping its own toggle bit.
  if (down) {
    Press(state, sidedKey);
    Press(state, pair->generic);
    return;
  }
  Release(state, sidedKey);
  // With both Shift keys down, releasing the left one leaves VK_SHIFT down until the right one
  // goes up too.
  if (!(state[pair->left] & kKeyDown) && !(state[pair->right] & kKeyDown)) Release(state, pair->generic);
}

void ApplyLockToggles(BYTE* state, int lockToggles) {
  // -1 means not known: the toggle bits that Press left stay as they are.
  if (lockToggles < 0) return;
  const BYTE lockKeys[] = {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL};
  for (int bit = 0; bit < 3; ++bit) {
    BYTE& entry = state[lockKeys[bit]];
    // Keeps the down bit and sets bit 0 from the report: lockToggles 5 marks Caps Lock and Scroll
    // Lock toggled and Num Lock not.
    entry = static_cast<BYTE>((entry & ~kKeyToggled) | ((lockToggles >> bit) & 1));
  }
}

void NoteRetrievedInput(const MSG& msg, int lockToggles) {
  BYTE* state = tKeyState.data();
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const BYTE key = static_cast<BYTE>(msg.wParam);
      // Bits 16..23 of lParam hold the scan code, bit 24 the extended flag.
      const BYTE scanCode = static_cast<BYTE>(msg.lParam >> 16);
      const bool extended = (msg.lParam >> 24) & 1;
      const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
      ApplyKeyTransition(state, key, SidedVirtualKey(key, scanCode, extended), down);
      // Runs after the transition, so the desktop's toggle state overrides the flip that Press
      // just made.
      ApplyLockToggles(state, lockToggles);
      return;
    }
    default:
      break;
  }
  for (const MouseButton& button : kMouseButtons) {
    // A double click counts as a press; any other message leaves the state unchanged.
    if (msg.message == button.down || msg.message == button.doubleClick) Press(state, button.key);
    if (msg.message == button.up) Release(state, button.key);
  }
}

}  // namespace platform::user

using namespace platform::user;

BOOL GetKeyboardState(PBYTE keyState) {
  if (keyState == nullptr) return FALSE;
  // The caller's buffer must hold 256 bytes.
  std::memcpy(keyState, tKeyState.data(), tKeyState.size());
  return TRUE;
}

BOOL SetKeyboardState(const BYTE* keyState) {
  if (keyState == nullptr) return FALSE;
  std::memcpy(tKeyState.data(), keyState, tKeyState.size());
  return TRUE;
}

SHORT GetKeyState(int virtualKey) {
  // The key is cast to a byte, so 0x141 reads entry 0x41; an entry that is down and toggled gives
  // 0xFF81, which is -127.
  const BYTE entry = tKeyState[static_cast<BYTE>(virtualKey)];
  // Down reads as a negative number, as callers test it with "< 0".
  return static_cast<SHORT>(((entry & kKeyDown) ? 0xFF80 : 0) | (entry & kKeyToggled));
}

// The desktop's state at this moment, not the thread's state built from retrieved messages.
SHORT GetAsyncKeyState(int virtualKey) { return platform::desktop::AsyncKeyState(virtualKey); }
