// Desktop key and text events become key messages and characters.
#include <string>
#include <thread>

#include "desktop/desktop_test_support.h"

namespace platform::desktop::test {
namespace {

using platform::test_hooks::kScriptCapsLock;
using platform::test_hooks::kScriptNumLock;
using platform::test_hooks::kScriptShift;

// Bit 24 is the extended-key flag; 29, 30 and 31 are Alt context, previous state and transition,
// as KeyMessageLParam sets them.
constexpr LPARAM kExtended = 1 << 24;
constexpr LPARAM kAltContext = 1 << 29;
constexpr LPARAM kWasDown = 1 << 30;
// Unsigned, because 1 << 31 does not fit a signed int.
constexpr LPARAM kGoingUp = 1u << 31;

// Repeat count 1 in the low word, scan code from bit 16. For example, scan 0x1E non-extended gives
// 0x001E0001.
LPARAM KeyLParam(BYTE scanCode, bool extended) { return 1 | (LPARAM{scanCode} << 16) | (extended ? kExtended : 0); }

using KeyboardEventsTest = DesktopTest;

TEST_F(KeyboardEventsTest, KeyMessagesCarryScanCodeExtendedFlagAndTransition) {
  struct Case {
    const char* what;
    ScriptedKey key;
    bool system;  // F10 and Alt make system key messages
  } const cases[] = {
      {"letter", kKeyA, false},
      {"extended", {VK_RIGHT, 0x4D, true}, false},
      {"F10", {VK_F10, 0x44}, true},
      {"right Alt", {VK_MENU, 0x38, true, VK_RMENU}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Key(c.key, true);
    Key(c.key, false);
    const std::vector<MSG> messages = TakeMessages();
    ASSERT_EQ(messages.size(), 2u);
    // Only the Alt case sets bit 29: F10 makes system messages without Alt down. Alt's own release
    // still counts Alt as down, so both of its messages carry the bit.
    const LPARAM altContext = c.key.virtualKey == VK_MENU ? kAltContext : 0;
    EXPECT_EQ(messages[0].hwnd, window_.get());
    EXPECT_EQ(messages[0].message, c.system ? WM_SYSKEYDOWN : WM_KEYDOWN);
    EXPECT_EQ(messages[0].wParam, c.key.virtualKey);
    EXPECT_EQ(messages[0].lParam, KeyLParam(c.key.scanCode, c.key.extended) | altContext);
    EXPECT_EQ(messages[1].message, c.system ? WM_SYSKEYUP : WM_KEYUP);
    EXPECT_EQ(messages[1].wParam, c.key.virtualKey);
    // The key-up adds the previous-state and transition bits to what the key-down carried.
    EXPECT_EQ(messages[1].lParam, KeyLParam(c.key.scanCode, c.key.extended) | altContext | kWasDown | kGoingUp);
  }
}

TEST_F(KeyboardEventsTest, AltMakesSystemKeysButCtrlAltDoesNot) {
  Key(kLeftAlt, true);
  Key(kKeyX, true);
  Key(kLeftControl, true);
  Key(kKeyY, true);
  const auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[1].message, WM_SYSKEYDOWN);
  // With Alt alone, X (scan 0x2D) becomes a system key carrying the Alt context bit.
  EXPECT_EQ(messages[1].lParam, KeyLParam(0x2D, false) | kAltContext);
  EXPECT_EQ(messages[3].message, WM_KEYDOWN);
  // With Ctrl also down it is AltGr: a plain key-down with no Alt context bit.
  EXPECT_EQ(messages[3].lParam, KeyLParam(0x15, false));
  EXPECT_LT(GetKeyState(VK_LMENU), 0);
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  // Only the left Control went down, so the right one stays clear: the sided keys are kept apart.
  EXPECT_EQ(GetKeyState(VK_RCONTROL), 0);
}

TEST_F(KeyboardEventsTest, HeldKeyRepeatsWithThePreviousStateBit) {
  Key(kKeyB, true);
  // A second down with repeat set gains the previous-state bit, while the repeat count stays 1.
  Key(kKeyB, true, kScriptNumLock, true);
  const auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].lParam & kWasDown, 0);
  EXPECT_EQ(messages[1].lParam & kWasDown, kWasDown);
  EXPECT_EQ(messages[1].lParam & 0xFFFF, 1);
}

TEST_F(KeyboardEventsTest, DesktopStateLeadsTheThreadsKeyState) {
  Key(kKeyC, true);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  // The async state follows the desktop as soon as the event is taken.
  EXPECT_LT(GetAsyncKeyState('C'), 0);
  // Peeking without removing leaves the thread's key state unchanged.
  EXPECT_EQ(GetKeyState('C'), 0);  // not taken yet
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_LT(GetKeyState('C'), 0);
  Key(kKeyC, false);
  TakeMessages();
  EXPECT_EQ(GetAsyncKeyState('C'), 0);
  // 1 is the toggle bit after one press, with the key up.
  EXPECT_EQ(GetKeyState('C'), 1);  // up, pressed once
}

TEST_F(KeyboardEventsTest, CapsLockStateComesWithTheKey) {
  Key(kKeyD, true, kScriptCapsLock);
  Key(kKeyD, false, kScriptCapsLock);
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const MSG& msg : TakeMessages(true)) got.emplace_back(msg.message, msg.wParam);
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  // Caps Lock on with no Shift gives an upper-case D.
  const std::vector<std::pair<UINT, WPARAM>> expected = {{WM_KEYDOWN, 'D'}, {WM_CHAR, 'D'}, {WM_KEYUP, 'D'}};
  EXPECT_EQ(got, expected);
}

TEST_F(KeyboardEventsTest, CharactersComeFromTheDesktopsTextThenTheUsLayout) {
  // The key at the US semicolon typed o-umlaut on this desktop.
  Key(kSemicolon, true);
  // C3 B6 decodes to ((0xC3 & 0x1F) << 6) | (0xB6 & 0x3F) = 0xF6, learnt for the semicolon key.
  Text("\xC3\xB6");
  Key(kSemicolon, false);
  // Shift+A and Ctrl+C without any text from the desktop.
  Key(kLeftShift, true, kScriptShift);
  Key(kKeyA, true, kScriptShift);
  Key(kLeftShift, false);
  Key(kLeftControl, true);
  Key(kKeyC, true);
  std::vector<WPARAM> characters;
  for (const MSG& msg : TakeMessages(true)) {
    if (msg.message == WM_CHAR) characters.push_back(msg.wParam);
  }
  // Without desktop text, Shift+A falls back to the US layout and Ctrl+C gives control code 0x03.
  EXPECT_EQ(characters, (std::vector<WPARAM>{0xF6, 'A', 0x03}));

  // Learnt once, the character comes without the desktop's text.
  Key(kLeftControl, false);
  Key(kSemicolon, true);
  characters.clear();
  for (const MSG& msg : TakeMessages(true)) {
    if (msg.message == WM_CHAR) characters.push_back(msg.wParam);
  }
  EXPECT_EQ(characters, (std::vector<WPARAM>{0xF6}));
}

TEST_F(KeyboardEventsTest, TextBelongsOnlyToTheKeyJustBeforeIt) {
  // A pointer event between the key and the text: nothing is learnt.
  Key(kSemicolon, true);
  Motion(1, 1);
  Text("\xC3\xA4");
  TakeMessages();
  // The key still types the US layout's semicolon.
  EXPECT_EQ(platform::user::KeyCharacter(VK_OEM_1, false, false), ';');
}

TEST_F(KeyboardEventsTest, AltKeysGiveSystemCharacters) {
  Key(kLeftAlt, true);
  Key(kKeyF, true);
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const MSG& msg : TakeMessages(true)) got.emplace_back(msg.message, msg.wParam);
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'F'}, {WM_SYSCHAR, 'f'}};
  EXPECT_EQ(got, expected);
}

TEST_F(KeyboardEventsTest, KeysGoToTheFocusWindowInside) {
  ScopedWindow child(class_, "", WS_CHILD | WS_VISIBLE, window_);
  SetFocus(child);
  Key(kKeyE, true);
  auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].hwnd, child.get());
}

TEST_F(KeyboardEventsTest, KeysForNoWindowGoToTheActiveOne) {
  // With no target window, keys go to the active window.
  target_ = nullptr;
  Key(kKeyE, true);
  auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].hwnd, window_.get());
}

TEST_F(KeyboardEventsTest, WaitingGetMessageKeepsTakingDesktopEvents) {
  // Scripted from elsewhere while this thread may already be waiting.
  std::thread typist([this] { Key(kKeyG, true); });
  MSG msg;
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  typist.join();
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  EXPECT_EQ(msg.wParam, 'G');
}

}  // namespace
}  // namespace platform::desktop::test
