/*
 * Pushes scripted SDL key and text events at the DesktopTest window and checks the key messages
 * that come out of the queue. The cases cover the table of desktop keys to virtual keys and scan
 * codes, the lParam bits for extended, Alt context, previous state and release, system keys under
 * Alt and F10, the keypad without Num Lock, and when async and thread key state change. Characters
 * come through TranslateMessage, learnt from the desktop's text or else from the US layout. The
 * fixture clears key state and learnt characters between tests, so each starts with no keys down.
 */
#include <cctype>
#include <ostream>
#include <string>
#include <thread>

#include "backend/desktop_test_fixture.h"

namespace platform::backend::test {
namespace {

constexpr LPARAM kExtended = 1 << 24;
constexpr LPARAM kAltContext = 1 << 29;
constexpr LPARAM kWasDown = 1 << 30;
// 1u keeps the shift out of a signed int's sign bit.
constexpr LPARAM kGoingUp = 1u << 31;

// The lParam of a first key-down: repeat count 1 in the low word, scan code in bits 16 to 23, so
// 'A' with scan code 0x1E gives 0x001E0001.
LPARAM KeyLParam(BYTE scanCode, bool extended) { return 1 | (LPARAM{scanCode} << 16) | (extended ? kExtended : 0); }

struct KeyCase {
  SDL_Scancode scancode;
  BYTE virtualKey;
  BYTE scanCode;
  bool extended;
  bool system;  // F10 and Alt make system key messages
};

// Names the cases after the desktop key, e.g. "Keypad_Enter".
void PrintTo(const KeyCase& c, std::ostream* out) {
  // SDL's key name with every character that is not a letter or digit turned into an underscore.
  std::string name = SDL_GetScancodeName(c.scancode);
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  *out << name;
}

class KeyTableTest : public DesktopTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, DesktopKeyBecomesKeyMessages) {
  const KeyCase& c = GetParam();
  PushKey(c.scancode, true);
  PushKey(c.scancode, false);
  const std::vector<MSG> messages = TakeMessages();
  ASSERT_EQ(messages.size(), 2u);
  // Only Alt itself carries the Alt-context bit here, since no other key is held; its release
  // keeps the bit because Alt was down before it.
  const bool altContext = c.virtualKey == VK_MENU;
  EXPECT_EQ(messages[0].hwnd, window_.get());
  EXPECT_EQ(messages[0].message, c.system ? WM_SYSKEYDOWN : WM_KEYDOWN);
  EXPECT_EQ(messages[0].wParam, c.virtualKey);
  EXPECT_EQ(messages[0].lParam, KeyLParam(c.scanCode, c.extended) | (altContext ? kAltContext : 0));
  EXPECT_EQ(messages[1].message, c.system ? WM_SYSKEYUP : WM_KEYUP);
  EXPECT_EQ(messages[1].wParam, c.virtualKey);
  // A release adds both the previous-state and transition bits: 'A' going up is 0xC01E0001.
  EXPECT_EQ(messages[1].lParam, KeyLParam(c.scanCode, c.extended) | (altContext ? kAltContext : 0) | kWasDown |
                                    kGoingUp);
}

// Each case pairs a desktop key with the virtual key, scan code and extended flag its messages
// should carry; keys that share a scan code, such as Insert and keypad 0 or the two Controls,
// differ only in the extended flag.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(
        KeyCase{SDL_SCANCODE_A, 'A', 0x1E, false, false}, KeyCase{SDL_SCANCODE_Q, 'Q', 0x10, false, false},
        KeyCase{SDL_SCANCODE_M, 'M', 0x32, false, false}, KeyCase{SDL_SCANCODE_Z, 'Z', 0x2C, false, false},
        KeyCase{SDL_SCANCODE_1, '1', 0x02, false, false}, KeyCase{SDL_SCANCODE_0, '0', 0x0B, false, false},
        KeyCase{SDL_SCANCODE_F1, VK_F1, 0x3B, false, false}, KeyCase{SDL_SCANCODE_F10, VK_F10, 0x44, false, true},
        KeyCase{SDL_SCANCODE_F11, VK_F1 + 10, 0x57, false, false},
        KeyCase{SDL_SCANCODE_F12, VK_F12, 0x58, false, false},
        KeyCase{SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true, false}, KeyCase{SDL_SCANCODE_UP, VK_UP, 0x48, true, false},
        KeyCase{SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true, false},
        KeyCase{SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true, false},
        KeyCase{SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true, false},
        KeyCase{SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true, false},
        KeyCase{SDL_SCANCODE_HOME, VK_HOME, 0x47, true, false}, KeyCase{SDL_SCANCODE_END, VK_END, 0x4F, true, false},
        KeyCase{SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true, false},
        KeyCase{SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true, false},
        KeyCase{SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false, false},
        KeyCase{SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, 0x47, false, false},
        KeyCase{SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false, false},
        KeyCase{SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true, false},
        KeyCase{SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false, false},
        KeyCase{SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false, false},
        KeyCase{SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false, false},
        KeyCase{SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true, false},
        KeyCase{SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false, false},
        KeyCase{SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false, false},
        KeyCase{SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false, false},
        KeyCase{SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true, false},
        KeyCase{SDL_SCANCODE_LALT, VK_MENU, 0x38, false, true}, KeyCase{SDL_SCANCODE_RALT, VK_MENU, 0x38, true, true},
        KeyCase{SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false, false},
        KeyCase{SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false, false},
        KeyCase{SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false, false},
        KeyCase{SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false, false},
        KeyCase{SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false, false},
        KeyCase{SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false, false},
        KeyCase{SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false, false},
        KeyCase{SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false, false},
        KeyCase{SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false, false},
        KeyCase{SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false, false},
        KeyCase{SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false, false},
        KeyCase{SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false, false},
        KeyCase{SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false, false},
        KeyCase{SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false, false},
        KeyCase{SDL_SCANCODE_TAB, VK_TAB, 0x0F, false, false},
        KeyCase{SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false, false},
        KeyCase{SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false, false},
        KeyCase{SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false, false},
        KeyCase{SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false, false},
        KeyCase{SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true, false},
        KeyCase{SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true, false},
        KeyCase{SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false, false}));

using KeyboardEventsTest = DesktopTest;

TEST_F(KeyboardEventsTest, KeypadWithoutNumLockGivesNavigationKeys) {
  // KMOD_NONE turns Num Lock off, so keypad 7 and period give Home and Delete, yet keep their own
  // non-extended scan codes where the navigation keys are extended.
  PushKey(SDL_SCANCODE_KP_7, true, KMOD_NONE);
  PushKey(SDL_SCANCODE_KP_PERIOD, true, KMOD_NONE);
  const auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].wParam, VK_HOME);
  EXPECT_EQ(messages[0].lParam, KeyLParam(0x47, false));
  EXPECT_EQ(messages[1].wParam, VK_DELETE);
  EXPECT_EQ(messages[1].lParam, KeyLParam(0x53, false));
}

TEST_F(KeyboardEventsTest, AltMakesSystemKeysButCtrlAltDoesNot) {
  // Alt is pressed without KMOD_LALT in the modifiers: whether a key is a system key comes from
  // the tracked key state, not SDL's modifier bits.
  PushKey(SDL_SCANCODE_LALT, true);
  PushKey(SDL_SCANCODE_X, true);
  PushKey(SDL_SCANCODE_LCTRL, true);
  PushKey(SDL_SCANCODE_Y, true);
  const auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[1].message, WM_SYSKEYDOWN);
  // X with Alt held is a system key with the Alt-context bit.
  EXPECT_EQ(messages[1].lParam, KeyLParam(0x2D, false) | kAltContext);
  EXPECT_EQ(messages[3].message, WM_KEYDOWN);
  // With Ctrl also down, Y counts as AltGr and is a plain WM_KEYDOWN with no Alt-context bit.
  EXPECT_EQ(messages[3].lParam, KeyLParam(0x15, false));
  EXPECT_LT(GetKeyState(VK_LMENU), 0);
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  // Only the left Control was pressed, so the right one reads up while the sideless VK_CONTROL
  // reads down.
  EXPECT_EQ(GetKeyState(VK_RCONTROL), 0);
}

TEST_F(KeyboardEventsTest, HeldKeyRepeatsWithThePreviousStateBit) {
  PushKey(SDL_SCANCODE_B, true);
  // A repeat sets bit 30 while the low word stays 1: each repeat is its own message.
  PushKey(SDL_SCANCODE_B, true, KMOD_NUM, true);
  const auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].lParam & kWasDown, 0);
  EXPECT_EQ(messages[1].lParam & kWasDown, kWasDown);
  EXPECT_EQ(messages[1].lParam & 0xFFFF, 1);
}

TEST_F(KeyboardEventsTest, DesktopStateLeadsTheThreadsKeyState) {
  PushKey(SDL_SCANCODE_C, true);
  MSG msg;
  // PM_NOREMOVE still takes the desktop's events, so the async state already shows C down while
  // the thread's state waits until the message is removed.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_LT(GetAsyncKeyState('C'), 0);
  EXPECT_EQ(GetKeyState('C'), 0);  // not taken yet
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_LT(GetKeyState('C'), 0);
  PushKey(SDL_SCANCODE_C, false);
  TakeMessages();
  EXPECT_EQ(GetAsyncKeyState('C'), 0);
  // The low bit is the toggle, flipped by the one press.
  EXPECT_EQ(GetKeyState('C'), 1);  // up, pressed once
}

TEST_F(KeyboardEventsTest, CapsLockStateComesWithTheKey) {
  // Caps Lock arrives only as a modifier on D's events, never as a key of its own; the toggle
  // still reads on and TranslateMessage gives upper-case D.
  PushKey(SDL_SCANCODE_D, true, KMOD_CAPS);
  PushKey(SDL_SCANCODE_D, false, KMOD_CAPS);
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const MSG& msg : TakeMessages(true)) got.emplace_back(msg.message, msg.wParam);
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  const std::vector<std::pair<UINT, WPARAM>> expected = {{WM_KEYDOWN, 'D'}, {WM_CHAR, 'D'}, {WM_KEYUP, 'D'}};
  EXPECT_EQ(got, expected);
}

TEST_F(KeyboardEventsTest, CharactersComeFromTheDesktopsTextThenTheUsLayout) {
  // The key at the US semicolon typed o-umlaut on this desktop.
  PushKey(SDL_SCANCODE_SEMICOLON, true);
  // SingleByteCharacter folds these two UTF-8 bytes to code point 0xF6, within 0xA0 to 0xFF, so it
  // is learnt for the key just pressed.
  PushText("\xC3\xB6");
  PushKey(SDL_SCANCODE_SEMICOLON, false);
  // Shift+A and Ctrl+C without any text from the desktop.
  PushKey(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT);
  // No text follows Shift+A, so its character comes from the US layout as 'A'.
  PushKey(SDL_SCANCODE_A, true, KMOD_LSHIFT);
  PushKey(SDL_SCANCODE_LSHIFT, false);
  PushKey(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
  // Ctrl+C gives control character 0x03; with Ctrl down TranslateKey records no key for text to
  // teach.
  PushKey(SDL_SCANCODE_C, true, KMOD_LCTRL);
  std::vector<WPARAM> characters;
  for (const MSG& msg : TakeMessages(true)) {
    if (msg.message == WM_CHAR) characters.push_back(msg.wParam);
  }
  EXPECT_EQ(characters, (std::vector<WPARAM>{0xF6, 'A', 0x03}));

  // Learnt once, the character comes without the desktop's text.
  PushKey(SDL_SCANCODE_LCTRL, false);
  // This press has no text after it, yet the learnt 0xF6 comes back.
  PushKey(SDL_SCANCODE_SEMICOLON, true);
  characters.clear();
  for (const MSG& msg : TakeMessages(true)) {
    if (msg.message == WM_CHAR) characters.push_back(msg.wParam);
  }
  EXPECT_EQ(characters, (std::vector<WPARAM>{0xF6}));
}

TEST_F(KeyboardEventsTest, AltKeysGiveSystemCharacters) {
  PushKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
  // Alt+F gives lower-case 'f' as WM_SYSCHAR, since Shift is not held.
  PushKey(SDL_SCANCODE_F, true, KMOD_LALT);
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const MSG& msg : TakeMessages(true)) got.emplace_back(msg.message, msg.wParam);
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'F'}, {WM_SYSCHAR, 'f'}};
  EXPECT_EQ(got, expected);
}

TEST_F(KeyboardEventsTest, KeysGoToTheFocusWindowInside) {
  // The focused child takes the key, not the top-level window the SDL event named.
  ScopedWindow child(class_, "", WS_CHILD | WS_VISIBLE, window_);
  SetFocus(child);
  PushKey(SDL_SCANCODE_E, true);
  auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].hwnd, child.get());
}

TEST_F(KeyboardEventsTest, WaitingGetMessageKeepsTakingDesktopEvents) {
  // Pushed from elsewhere while this thread may already be waiting.
  std::thread pusher([this] { PushKey(SDL_SCANCODE_G, true); });
  MSG msg;
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  // Joined after GetMessageA returns, since the key message exists only once the push has
  // happened.
  pusher.join();
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  EXPECT_EQ(msg.wParam, 'G');
}

}  // namespace
}  // namespace platform::backend::test
