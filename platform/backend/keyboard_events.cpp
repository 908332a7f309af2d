// SDL key and text events to WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN and
// WM_SYSKEYUP, and the characters learnt from the desktop's text.
#include <cstdint>

#include "backend/desktop_events.h"
#include "backend/input_state.h"
#include "backend/key_table.h"
#include "backend/sdl_video.h"
#include "backend/backend.h"
#include "user/desktop_input.h"

namespace platform::backend {
namespace {

// Repeat count 1, scan code, extended flag, Alt context, previous state and
// transition, as the key message's lParam carries them.
LPARAM KeyMessageLParam(const KeyCode& code, bool down, bool repeat, bool altContext) {
  std::uint32_t value = 1;
  value |= static_cast<std::uint32_t>(code.scanCode) << 16;
  if (code.extended) value |= 1u << 24;
  if (altContext) value |= 1u << 29;
  if (!down || repeat) value |= 1u << 30;
  if (!down) value |= 1u << 31;
  return static_cast<LPARAM>(value);
}

int LockToggles(Uint16 modifiers) {
  return ((modifiers & KMOD_CAPS) ? 1 : 0) | ((modifiers & KMOD_NUM) ? 2 : 0) | ((modifiers & KMOD_SCROLL) ? 4 : 0);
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

void TranslateKey(const SDL_KeyboardEvent& key, std::optional<TextKey>& textKey) {
  HWND topLevel = WindowForDesktopId(key.windowID);
  if (topLevel == nullptr) topLevel = GetActiveWindow();
  if (topLevel == nullptr) return;
  const Uint16 modifiers = key.keysym.mod;
  const std::optional<KeyCode> code = KeyCodeFor(key.keysym.scancode, (modifiers & KMOD_NUM) != 0);
  if (!code) return;

  const bool down = key.type == SDL_KEYDOWN;
  const bool altBefore = IsKeyDown(VK_MENU);
  NoteKeyTransition(code->virtualKey, code->sidedKey, down);
  // Alt's own release still counts as a key with Alt down.
  const bool alt = altBefore || IsKeyDown(VK_MENU);
  const bool control = IsKeyDown(VK_CONTROL);
  // Ctrl+Alt is AltGr: those keys are typed keys, not menu keys.
  const bool system = (alt && !control) || code->virtualKey == VK_F10;
  const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  const LPARAM lParam = KeyMessageLParam(*code, down, key.repeat != 0, system && alt);
  platform::user::PostInputMessage(platform::user::KeyboardTargetWithin(topLevel), message, code->virtualKey,
                                   lParam, CursorPosition(), LockToggles(modifiers));
  if (down && !alt && !control) {
    textKey = TextKey{code->virtualKey, (modifiers & KMOD_SHIFT) != 0, (modifiers & KMOD_CAPS) != 0};
  }
}

void TranslateText(const SDL_TextInputEvent& text, const std::optional<TextKey>& textKey) {
  if (!textKey) return;
  const BYTE character = SingleByteCharacter(text.text);
  if (character != 0) {
    platform::user::LearnKeyCharacter(textKey->virtualKey, textKey->shift, textKey->capsLock, character);
  }
}

}  // namespace platform::backend
