/*
 * Turns an SDL scancode into the DesktopKey of key messages: its virtual key, the sided virtual
 * key, the set-1 scan code and the extended flag. KeyCodeFor works through the cases in a fixed
 * order. Letters, the digit row and F1–F10 are computed from their offsets in SDL's contiguous
 * ranges. Keypad keys come next, picked by Num Lock. Every other key is found by a linear search
 * of kKeys. The tables are constant and nothing else is shared, so the function can be called from
 * any thread.
 */
#include "sdl/sdl_key_table.h"

namespace platform::sdl {
namespace {

// The virtual key that keypad 5 gives when Num Lock is off; it is used only in kKeypad.
constexpr BYTE kVkClear = 0x0C;

// One row of kKeys, whose DesktopKey is returned as it stands, sided key and extended flag
// included.
struct Entry {
  SDL_Scancode scancode;
  DesktopKey code;
};

// Set-1 codes of the US keyboard's positions; the letter and digit rows
// follow in the tables below.
constexpr Entry kKeys[] = {
    {SDL_SCANCODE_RETURN, {VK_RETURN, 0, 0x1C, false}},
    {SDL_SCANCODE_ESCAPE, {VK_ESCAPE, 0, 0x01, false}},
    {SDL_SCANCODE_BACKSPACE, {VK_BACK, 0, 0x0E, false}},
    {SDL_SCANCODE_TAB, {VK_TAB, 0, 0x0F, false}},
    {SDL_SCANCODE_SPACE, {VK_SPACE, 0, 0x39, false}},
    {SDL_SCANCODE_MINUS, {VK_OEM_MINUS, 0, 0x0C, false}},
    {SDL_SCANCODE_EQUALS, {VK_OEM_PLUS, 0, 0x0D, false}},
    {SDL_SCANCODE_LEFTBRACKET, {VK_OEM_4, 0, 0x1A, false}},
    {SDL_SCANCODE_RIGHTBRACKET, {VK_OEM_6, 0, 0x1B, false}},
    {SDL_SCANCODE_BACKSLASH, {VK_OEM_5, 0, 0x2B, false}},
    {SDL_SCANCODE_NONUSHASH, {VK_OEM_5, 0, 0x2B, false}},
    {SDL_SCANCODE_SEMICOLON, {VK_OEM_1, 0, 0x27, false}},
    {SDL_SCANCODE_APOSTROPHE, {VK_OEM_7, 0, 0x28, false}},
    {SDL_SCANCODE_GRAVE, {VK_OEM_3, 0, 0x29, false}},
    {SDL_SCANCODE_COMMA, {VK_OEM_COMMA, 0, 0x33, false}},
    {SDL_SCANCODE_PERIOD, {VK_OEM_PERIOD, 0, 0x34, false}},
    {SDL_SCANCODE_SLASH, {VK_OEM_2, 0, 0x35, false}},
    {SDL_SCANCODE_NONUSBACKSLASH, {VK_OEM_102, 0, 0x56, false}},
    {SDL_SCANCODE_CAPSLOCK, {VK_CAPITAL, 0, 0x3A, false}},
    {SDL_SCANCODE_F11, {VK_F1 + 10, 0, 0x57, false}},
    {SDL_SCANCODE_F12, {VK_F12, 0, 0x58, false}},
    {SDL_SCANCODE_PRINTSCREEN, {VK_SNAPSHOT, 0, 0x37, true}},
    {SDL_SCANCODE_SCROLLLOCK, {VK_SCROLL, 0, 0x46, false}},
    // Pause sends E1 1D 45; its key messages carry 45 without the
    // extended flag, while Num Lock's 45 carries it.
    {SDL_SCANCODE_PAUSE, {VK_PAUSE, 0, 0x45, false}},
    {SDL_SCANCODE_NUMLOCKCLEAR, {VK_NUMLOCK, 0, 0x45, true}},
    {SDL_SCANCODE_INSERT, {VK_INSERT, 0, 0x52, true}},
    {SDL_SCANCODE_HOME, {VK_HOME, 0, 0x47, true}},
    {SDL_SCANCODE_PAGEUP, {VK_PRIOR, 0, 0x49, true}},
    {SDL_SCANCODE_DELETE, {VK_DELETE, 0, 0x53, true}},
    {SDL_SCANCODE_END, {VK_END, 0, 0x4F, true}},
    {SDL_SCANCODE_PAGEDOWN, {VK_NEXT, 0, 0x51, true}},
    {SDL_SCANCODE_RIGHT, {VK_RIGHT, 0, 0x4D, true}},
    {SDL_SCANCODE_LEFT, {VK_LEFT, 0, 0x4B, true}},
    {SDL_SCANCODE_DOWN, {VK_DOWN, 0, 0x50, true}},
    {SDL_SCANCODE_UP, {VK_UP, 0, 0x48, true}},
    {SDL_SCANCODE_KP_DIVIDE, {VK_DIVIDE, 0, 0x35, true}},
    {SDL_SCANCODE_KP_MULTIPLY, {VK_MULTIPLY, 0, 0x37, false}},
    {SDL_SCANCODE_KP_MINUS, {VK_SUBTRACT, 0, 0x4A, false}},
    {SDL_SCANCODE_KP_PLUS, {VK_ADD, 0, 0x4E, false}},
    {SDL_SCANCODE_KP_ENTER, {VK_RETURN, 0, 0x1C, true}},
    {SDL_SCANCODE_LCTRL, {VK_CONTROL, VK_LCONTROL, 0x1D, false}},
    {SDL_SCANCODE_LSHIFT, {VK_SHIFT, VK_LSHIFT, 0x2A, false}},
    {SDL_SCANCODE_LALT, {VK_MENU, VK_LMENU, 0x38, false}},
    {SDL_SCANCODE_RCTRL, {VK_CONTROL, VK_RCONTROL, 0x1D, true}},
    {SDL_SCANCODE_RSHIFT, {VK_SHIFT, VK_RSHIFT, 0x36, false}},
    {SDL_SCANCODE_RALT, {VK_MENU, VK_RMENU, 0x38, true}},
};

// SDL_SCANCODE_A..Z in order, and their set-1 codes.
constexpr BYTE kLetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                       0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                       0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// A keypad key's two virtual keys; Num Lock chooses between them, while the scan code and the
// non-extended flag stay the same either way.
struct KeypadKey {
  SDL_Scancode scancode;
  BYTE withNumLock, withoutNumLock, scanCode;
};
// Searched before kKeys, so these scancodes never reach it. Without Num Lock, KP_7 gives VK_HOME,
// 0x47, not extended, while SDL_SCANCODE_HOME gives VK_HOME, 0x47, extended, so only the flag
// tells the two apart.
constexpr KeypadKey kKeypad[] = {
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, VK_END, 0x4F},   {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, VK_DOWN, 0x50},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, VK_NEXT, 0x51},  {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, VK_LEFT, 0x4B},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, kVkClear, 0x4C}, {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, VK_RIGHT, 0x4D},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, VK_HOME, 0x47},  {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, VK_UP, 0x48},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, VK_PRIOR, 0x49}, {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT, 0x52},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE, 0x53},
};

}  // namespace

// Tries the cheap range checks first and then the two tables; a scancode matched by none gives
// nullopt.
std::optional<DesktopKey> KeyCodeFor(SDL_Scancode scancode, bool numLock) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    const int index = scancode - SDL_SCANCODE_A;
    // SDL_SCANCODE_A..Z are contiguous, so for Q the index is 16 and the virtual key is 'A' + 16 =
    // 'Q'. The same index picks its scan code from kLetterScanCodes.
    return DesktopKey{static_cast<BYTE>('A' + index), 0, kLetterScanCodes[index], false};
  }
  // SDL orders the digit row 1..9, 0; so do the set-1 codes 02..0B.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    const int index = scancode - SDL_SCANCODE_1;
    // SDL_SCANCODE_0 is index 9, where '1' + 9 would be ':', so it gets '0' explicitly. Its scan
    // code, 0x02 + 9 = 0x0B, still follows the run.
    const BYTE digit = scancode == SDL_SCANCODE_0 ? '0' : static_cast<BYTE>('1' + index);
    return DesktopKey{digit, 0, static_cast<BYTE>(0x02 + index), false};
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    // F10 is index 9, so it gives VK_F1 + 9 and 0x3B + 9 = 0x44. The scan codes of F11 and F12 do
    // not continue this run, so those two sit in kKeys.
    const int index = scancode - SDL_SCANCODE_F1;
    return DesktopKey{static_cast<BYTE>(VK_F1 + index), 0, static_cast<BYTE>(0x3B + index), false};
  }
  for (const KeypadKey& key : kKeypad) {
    if (key.scancode == scancode) {
      return DesktopKey{numLock ? key.withNumLock : key.withoutNumLock, 0, key.scanCode, false};
    }
  }
  // The first match wins; BACKSLASH and NONUSHASH both map to VK_OEM_5 and 0x2B.
  for (const Entry& entry : kKeys) {
    if (entry.scancode == scancode) return entry.code;
  }
  // Reached by any key missing from both ranges and both tables, for example
  // SDL_SCANCODE_APPLICATION.
  return std::nullopt;
}

}  // namespace platform::sdl
