// ToAscii: the character a key message stands for under a key state.
#include "user/input/key_characters.h"
#include "user/input/key_state.h"

namespace platform::user {
namespace {

struct ControlKey {
  BYTE virtualKey;
  bool shifted;
  BYTE character;
};
// Ctrl with these keys types a control character, as on a US keyboard.
constexpr ControlKey kControlKeys[] = {
    {VK_OEM_4, false, 0x1B}, {VK_OEM_5, false, 0x1C}, {VK_OEM_102, false, 0x1C}, {VK_OEM_6, false, 0x1D},
    {'6', true, 0x1E},       {VK_OEM_MINUS, true, 0x1F}, {VK_RETURN, false, '\n'}, {VK_BACK, false, 0x7F},
    {VK_SPACE, false, ' '},  {VK_ESCAPE, false, 0x1B},
};

BYTE ControlCharacter(BYTE key, bool shift) {
  if (key >= 'A' && key <= 'Z') return static_cast<BYTE>(key - 'A' + 1);
  for (const ControlKey& entry : kControlKeys) {
    if (entry.virtualKey == key && entry.shifted == shift) return entry.character;
  }
  return 0;
}

}  // namespace
}  // namespace platform::user

using namespace platform::user;

int ToAscii(UINT virtualKey, UINT scanCode, const BYTE* keyState, LPWORD character, UINT) {
  // Bit 15 of the scan code marks a key going up: nothing is typed.
  if (keyState == nullptr || character == nullptr || virtualKey > 0xFF || (scanCode & 0x8000)) return 0;
  auto down = [&](BYTE key) { return (keyState[key] & kKeyDown) != 0; };
  const BYTE key = static_cast<BYTE>(virtualKey);
  const bool shift = down(VK_SHIFT) || down(VK_LSHIFT) || down(VK_RSHIFT);
  const bool control = down(VK_CONTROL) || down(VK_LCONTROL) || down(VK_RCONTROL);
  const bool alt = down(VK_MENU) || down(VK_LMENU) || down(VK_RMENU);
  const bool capsLock = (keyState[VK_CAPITAL] & kKeyToggled) != 0;

  BYTE result;
  if (control && alt) {
    // Ctrl+Alt stands for AltGr, which types nothing on the US layout.
    result = 0;
  } else if (control) {
    result = ControlCharacter(key, shift);
  } else {
    result = KeyCharacter(key, shift, capsLock);
  }
  if (result == 0) return 0;
  *character = result;
  return 1;
}
