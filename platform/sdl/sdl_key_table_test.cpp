// SDL's keys to the virtual keys, scan codes and extended flags of key
// messages.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "sdl/sdl_key_table.h"

namespace platform::sdl {
namespace {

// What one scancode must give. The sided key is left out here and checked only by
// ModifiersNameTheirSide.
struct KeyCase {
  SDL_Scancode scancode;
  BYTE virtualKey;
  BYTE scanCode;
  bool extended;
};

// Names the cases after the desktop key, e.g. "Keypad_Enter".
void PrintTo(const KeyCase& c, std::ostream* out) {
  // googletest finds this PrintTo through argument-dependent lookup and uses it wherever it prints
  // a KeyCase.
  std::string name = SDL_GetScancodeName(c.scancode);
  for (char& ch : name) {
    // The cast keeps a negative char out of isalnum, where its behaviour is undefined.
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  *out << name;
}

class KeyTableTest : public ::testing::TestWithParam<KeyCase> {};

// Every case is looked up with Num Lock on, so keypad digits expect the VK_NUMPAD keys.
TEST_P(KeyTableTest, SdlKeyBecomesTheKeyOfKeyMessages) {
  const KeyCase& c = GetParam();
  const std::optional<DesktopKey> key = KeyCodeFor(c.scancode, true);
  // Asserting here stops the case before the dereferences below could run on nullopt.
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->virtualKey, c.virtualKey);
  EXPECT_EQ(key->scanCode, c.scanCode);
  EXPECT_EQ(key->extended, c.extended);
}

// The cases sample the ends and the middle of each computed range (A, Q, M, Z; 1 and 0; F1 and
// F10), the table-only F11 and F12, and every kKeys entry except NONUSHASH. They also pair
// navigation keys (extended) with keypad keys of the same scan code (not extended).
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(
        KeyCase{SDL_SCANCODE_A, 'A', 0x1E, false}, KeyCase{SDL_SCANCODE_Q, 'Q', 0x10, false},
        KeyCase{SDL_SCANCODE_M, 'M', 0x32, false}, KeyCase{SDL_SCANCODE_Z, 'Z', 0x2C, false},
        KeyCase{SDL_SCANCODE_1, '1', 0x02, false}, KeyCase{SDL_SCANCODE_0, '0', 0x0B, false},
        KeyCase{SDL_SCANCODE_F1, VK_F1, 0x3B, false}, KeyCase{SDL_SCANCODE_F10, VK_F10, 0x44, false},
        KeyCase{SDL_SCANCODE_F11, VK_F1 + 10, 0x57, false}, KeyCase{SDL_SCANCODE_F12, VK_F12, 0x58, false},
        KeyCase{SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true}, KeyCase{SDL_SCANCODE_UP, VK_UP, 0x48, true},
        KeyCase{SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true}, KeyCase{SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
        KeyCase{SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true}, KeyCase{SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
        KeyCase{SDL_SCANCODE_HOME, VK_HOME, 0x47, true}, KeyCase{SDL_SCANCODE_END, VK_END, 0x4F, true},
        KeyCase{SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true}, KeyCase{SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
        KeyCase{SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false}, KeyCase{SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, 0x47, false},
        KeyCase{SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false},
        KeyCase{SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true},
        KeyCase{SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
        KeyCase{SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false}, KeyCase{SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
        KeyCase{SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true}, KeyCase{SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false},
        KeyCase{SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false}, KeyCase{SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false},
        KeyCase{SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true}, KeyCase{SDL_SCANCODE_LALT, VK_MENU, 0x38, false},
        KeyCase{SDL_SCANCODE_RALT, VK_MENU, 0x38, true}, KeyCase{SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
        KeyCase{SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
        KeyCase{SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
        KeyCase{SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
        KeyCase{SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false}, KeyCase{SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
        KeyCase{SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false}, KeyCase{SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
        KeyCase{SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
        KeyCase{SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false}, KeyCase{SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
        KeyCase{SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false},
        KeyCase{SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false}, KeyCase{SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
        KeyCase{SDL_SCANCODE_TAB, VK_TAB, 0x0F, false}, KeyCase{SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
        KeyCase{SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false}, KeyCase{SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
        KeyCase{SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false}, KeyCase{SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
        KeyCase{SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true},
        KeyCase{SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false}));

// Only the six Ctrl, Shift and Alt entries carry a sided key; computed keys such as A always give
// 0.
TEST(KeyTable, ModifiersNameTheirSide) {
  EXPECT_EQ(KeyCodeFor(SDL_SCANCODE_LSHIFT, true)->sidedKey, VK_LSHIFT);
  EXPECT_EQ(KeyCodeFor(SDL_SCANCODE_RCTRL, true)->sidedKey, VK_RCONTROL);
  EXPECT_EQ(KeyCodeFor(SDL_SCANCODE_RALT, true)->sidedKey, VK_RMENU);
  EXPECT_EQ(KeyCodeFor(SDL_SCANCODE_A, true)->sidedKey, 0);
}

// With Num Lock off, KP_7 takes the navigation virtual key but keeps 0x47 and stays non-extended,
// unlike the dedicated Home key.
TEST(KeyTable, KeypadWithoutNumLockGivesNavigationKeys) {
  const std::optional<DesktopKey> home = KeyCodeFor(SDL_SCANCODE_KP_7, false);
  ASSERT_TRUE(home.has_value());
  EXPECT_EQ(home->virtualKey, VK_HOME);
  EXPECT_EQ(home->scanCode, 0x47);
  EXPECT_FALSE(home->extended);
  const std::optional<DesktopKey> del = KeyCodeFor(SDL_SCANCODE_KP_PERIOD, false);
  ASSERT_TRUE(del.has_value());
  EXPECT_EQ(del->virtualKey, VK_DELETE);
  EXPECT_EQ(del->scanCode, 0x53);
}

// Neither scancode falls in a range or appears in either table, so each gives nullopt rather than
// a zero key.
TEST(KeyTable, KeysWithoutAVirtualKeyGiveNothing) {
  EXPECT_FALSE(KeyCodeFor(SDL_SCANCODE_APPLICATION, true).has_value());
  EXPECT_FALSE(KeyCodeFor(SDL_SCANCODE_UNKNOWN, true).has_value());
}

}  // namespace
}  // namespace platform::sdl
