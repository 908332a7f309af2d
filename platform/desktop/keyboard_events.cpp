// Key and text events to WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN and
// WM_SYSKEYUP, and the characters learnt from the desktop's text.
#include <cstdint>
#include <optional>
#include <utility>

#include "desktop/desktop.h"
#include "desktop/desktop_events.h"
#include "desktop/event_memory.h"
#include "desktop/input_state.h"
#include "desktop/present.h"
#include "user/input/desktop_input.h"

namespace platform::desktop {
namespace {

// Repeat count 1, scan code, extended flag, Alt context, previous state and
// transition, as the key message's lParam carries them.
LPARAM KeyMessageLParam(const DesktopKey& key, bool down, bool repeat, bool altContext) {
  std::uint32_t value = 1;
  value |= static_cast<std::uint32_t>(key.scanCode) << 16;
  if (key.extended) value |= 1u << 24;
  if (altContext) value |= 1u << 29;
  if (!down || repeat) value |= 1u << 30;
  if (!down) value |= 1u << 31;
  return static_cast<LPARAM>(value);
}

int LockToggles(unsigned modifiers) {
  return ((modifiers & kCapsLockOn) ? 1 : 0) | ((modifiers & kNumLockOn) ? 2 : 0) |
         ((modifiers & kScrollLockOn) ? 4 : 0);
}

// One character of the single-byte set from UTF-8 text; 0 for anything
// else (several characters, or one the set lacks).
BYTE SingleByteCharacter(const char* text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  unsigned codePoint;
  if (bytes[0] >= 0x20 && bytes[0] < 0x7F && bytes[1] == 0) return bytes[0];
  if ((bytes[0] & 0xE0) == 0xC0 && (bytes[1] & 0xC0) == 0x80 && bytes[2] == 0) {
    codePoint = ((bytes[0] & 0x1Fu) << 6) | (bytes[1] & 0x3Fu);
    if (codePoint >= 0xA0 && codePoint <= 0xFF) return static_cast<BYTE>(codePoint);
  }
  return 0;
}

}  // namespace

void KeyEvent(HWND window, const DesktopKey& key, bool down, bool repeat, unsigned modifiers) {
  EventMemory& memory = TheEventMemory();
  memory.textKey.reset();
  HWND topLevel = window != nullptr && IsShown(window) ? window : GetActiveWindow();
  if (topLevel == nullptr) return;

  const bool altBefore = IsKeyDown(VK_MENU);
  NoteKeyTransition(key.virtualKey, key.sidedKey, down);
  // Alt's own release still counts as a key with Alt down.
  const bool alt = altBefore || IsKeyDown(VK_MENU);
  const bool control = IsKeyDown(VK_CONTROL);
  // Ctrl+Alt is AltGr: those keys are typed keys, not menu keys.
  const bool system = (alt && !control) || key.virtualKey == VK_F10;
  const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  const LPARAM lParam = KeyMessageLParam(key, down, repeat, system && alt);
  platform::user::PostInputMessage(platform::user::KeyboardTargetWithin(topLevel), message, key.virtualKey, lParam,
                                   CursorPosition(), LockToggles(modifiers));
  if (down && !alt && !control) {
    memory.textKey = TextKey{key.virtualKey, (modifiers & kShiftDown) != 0, (modifiers & kCapsLockOn) != 0};
  }
}

void TextEvent(const char* utf8) {
  // Text belongs to the key-down event just before it, if any.
  const std::optional<TextKey> textKey = std::exchange(TheEventMemory().textKey, std::nullopt);
  if (!textKey || utf8 == nullptr) return;
  const BYTE character = SingleByteCharacter(utf8);
  if (character != 0) {
    platform::user::LearnKeyCharacter(textKey->virtualKey, textKey->shift, textKey->capsLock, character);
  }
}

void OtherEvent() {
  TheEventMemory().textKey.reset();
  // A resized desktop window shows its frame at another size.
  DesktopMayHaveChanged();
}

}  // namespace platform::desktop
