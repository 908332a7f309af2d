/*
 * Checks ToAscii against the built-in US layout over a table of keys and modifier sets, and checks
 * that characters learnt from the desktop take precedence and follow Caps Lock. Each test starts
 * and ends with the learnt table cleared, so no learnt character leaks into the US-layout cases.
 * Translate builds a key state from modifier flags and always passes scan code 0, a key going
 * down.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "user/input/desktop_input.h"
#include "user/input/key_characters.h"
#include "win/user.h"

namespace platform::user {
namespace {

// Bit flags combined with |; kShift and kRightShift set different sided entries.
enum Modifier : unsigned { kNone = 0, kShift = 1, kCaps = 2, kCtrl = 4, kAlt = 8, kRightShift = 16 };

struct Case {
  UINT virtualKey;
  unsigned modifiers;
  int result;
  WORD character;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << "vk" << std::hex << c.virtualKey;
  // Names follow bit order, so vk41 with kShift | kCaps prints as "vk41_shift_caps".
  const char* names[] = {"_shift", "_caps", "_ctrl", "_alt", "_rshift"};
  for (unsigned bit = 0; bit < 5; ++bit) {
    if (c.modifiers & (1u << bit)) *out << names[bit];
  }
}

class ToAsciiTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { ForgetLearntCharacters(); }
  void TearDown() override { ForgetLearntCharacters(); }

  static int Translate(UINT virtualKey, unsigned modifiers, WORD* character) {
    BYTE state[256] = {};
    // Sets the generic entry and the left or right entry together, as ApplyKeyTransition does for
    // a real press.
    if (modifiers & kShift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
    if (modifiers & kRightShift) state[VK_SHIFT] = state[VK_RSHIFT] = 0x80;
    // Caps Lock is only toggled here, not held down.
    if (modifiers & kCaps) state[VK_CAPITAL] = 0x01;
    if (modifiers & kCtrl) state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
    if (modifiers & kAlt) state[VK_MENU] = state[VK_LMENU] = 0x80;
    *character = 0;
    return ToAscii(virtualKey, 0, state, character, 0);
  }
};

TEST_P(ToAsciiTest, GivesTheUsLayoutsCharacter) {
  const Case& c = GetParam();
  WORD character;
  EXPECT_EQ(Translate(c.virtualKey, c.modifiers, &character), c.result);
  // The character is checked only when one is typed, since ToAscii returns 0 before writing it
  // otherwise.
  if (c.result == 1) {
    EXPECT_EQ(character, c.character);
  }
}

// 'Z' with Ctrl and Shift still gives 0x1A because Ctrl with a letter ignores Shift, while '1'
// with Ctrl is in no table and types nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, ToAsciiTest,
    ::testing::Values(
        Case{'A', kNone, 1, 'a'}, Case{'A', kShift, 1, 'A'}, Case{'A', kRightShift, 1, 'A'},
        Case{'A', kCaps, 1, 'A'}, Case{'A', kShift | kCaps, 1, 'a'},
        // Caps Lock turns letters only.
        Case{'1', kCaps, 1, '1'}, Case{'1', kShift, 1, '!'}, Case{'0', kShift, 1, ')'},
        Case{VK_OEM_1, kNone, 1, ';'}, Case{VK_OEM_1, kShift | kCaps, 1, ':'}, Case{VK_OEM_7, kShift, 1, '"'},
        Case{VK_SPACE, kNone, 1, ' '}, Case{VK_RETURN, kNone, 1, '\r'}, Case{VK_BACK, kNone, 1, '\b'},
        Case{VK_ESCAPE, kNone, 1, 0x1B}, Case{VK_NUMPAD0 + 7, kNone, 1, '7'}, Case{VK_DIVIDE, kNone, 1, '/'},
        // Ctrl gives the control characters.
        Case{'A', kCtrl, 1, 0x01}, Case{'Z', kCtrl | kShift, 1, 0x1A}, Case{VK_OEM_4, kCtrl, 1, 0x1B},
        Case{VK_RETURN, kCtrl, 1, '\n'}, Case{VK_BACK, kCtrl, 1, 0x7F}, Case{'6', kCtrl | kShift, 1, 0x1E},
        Case{'1', kCtrl, 0, 0},
        // Alt alone does not change the character; Ctrl+Alt types nothing here.
        Case{'A', kAlt, 1, 'a'}, Case{'A', kCtrl | kAlt, 0, 0},
        // Keys without a character.
        Case{VK_LEFT, kNone, 0, 0}, Case{VK_F1, kShift, 0, 0}, Case{VK_SHIFT, kShift, 0, 0},
        Case{VK_CAPITAL, kNone, 0, 0}));

TEST_F(ToAsciiTest, LearntCharactersComeFirstAndFollowCapsLock) {
  // A German keyboard: the key at the US semicolon types o-umlaut.
  LearnKeyCharacter(VK_OEM_3, false, false, 0xF6);
  // Learnt while Caps Lock was on, so the key's own character is lower case.
  LearnKeyCharacter('Y', true, true, 'z');
  WORD character;
  ASSERT_EQ(Translate(VK_OEM_3, kNone, &character), 1);
  EXPECT_EQ(character, 0xF6);
  ASSERT_EQ(Translate(VK_OEM_3, kCaps, &character), 1);
  // Caps Lock swaps the learnt 0xF6 to 0xD6 through the XOR with 0x20.
  EXPECT_EQ(character, 0xD6);
  // Not learnt with Shift yet: the US layout answers.
  ASSERT_EQ(Translate(VK_OEM_3, kShift, &character), 1);
  EXPECT_EQ(character, '~');
  ASSERT_EQ(Translate('Y', kShift, &character), 1);
  // The entry holds 'Z', because 'z' was learnt while Caps Lock was on.
  EXPECT_EQ(character, 'Z');
  ASSERT_EQ(Translate('Y', kShift | kCaps, &character), 1);
  EXPECT_EQ(character, 'z');
}

TEST_F(ToAsciiTest, KeyGoingUpOrMissingStateTypesNothing) {
  BYTE state[256] = {};
  WORD character = 0;
  // The scan code has bit 15 set, so the key is going up.
  EXPECT_EQ(ToAscii('A', 0x8000 | 0x1E, state, &character, 0), 0);
  EXPECT_EQ(ToAscii('A', 0x1E, nullptr, &character, 0), 0);
  // 0x1FF lies above the 256 keys a state table holds.
  EXPECT_EQ(ToAscii(0x1FF, 0x1E, state, &character, 0), 0);
}

}  // namespace
}  // namespace platform::user
