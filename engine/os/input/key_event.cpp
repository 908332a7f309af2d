#include "os/input/key_event.h"

#include <algorithm>

#include "os/input/key_event_rules.h"
#include "win/user.h"

namespace {

bool IsDown(const BYTE* keyState, BYTE virtualKey) { return (keyState[virtualKey] & 0x80) != 0; }

std::uint8_t ModifiersOf(const BYTE* keyState) {
  std::uint8_t modifiers = 0;
  if (IsDown(keyState, VK_CONTROL)) modifiers |= kKeyModCtrl;
  if (IsDown(keyState, VK_MENU)) modifiers |= kKeyModAlt;
  if (IsDown(keyState, VK_SHIFT)) modifiers |= kKeyModShift;
  return modifiers;
}

// Bits 0-15 of the data word count the presses the message stands for; the
// record keeps the extra ones. A count of 0 never comes from the system and
// is read as a single press rather than wrapping to 255.
std::uint8_t RepeatOf(LPARAM keyData) {
  const auto count = static_cast<unsigned>(keyData & 0xFFFF);
  return static_cast<std::uint8_t>(std::clamp(count, 1u, 256u) - 1);
}

}  // namespace

KeyEvent keyEventFromTranslation(UINT virtualKey, LPARAM keyData, const BYTE* keyState,
                                 int translated, WORD character) {
  if (translated < 0 || translated > 1) return KeyEvent{};

  const std::uint8_t modifiers = ModifiersOf(keyState);
  // Shift, Ctrl and Alt themselves only show as modifiers.
  if (virtualKey >= VK_SHIFT && virtualKey <= VK_MENU) return KeyEvent{0, modifiers, 0, 0};

  const bool producesCharacter = translated == 1 && (modifiers & kKeyModAlt) == 0;
  return KeyEvent{static_cast<std::uint8_t>(virtualKey), modifiers,
                  producesCharacter ? static_cast<std::uint8_t>(character) : std::uint8_t{0},
                  RepeatOf(keyData)};
}

KeyEvent KeyEvent::Translate(UINT virtualKey, LPARAM keyData) {
  BYTE keyState[256] = {};
  GetKeyboardState(keyState);
  // ToAscii may store two characters.
  WORD characters[2] = {};
  const auto scanCode = static_cast<UINT>((keyData >> 16) & 0xFF);
  const int translated = ToAscii(virtualKey, scanCode, keyState, characters, 0);
  return keyEventFromTranslation(virtualKey, keyData, keyState, translated, characters[0]);
}
