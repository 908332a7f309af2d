/*
 * Checks the key-record rules two ways. The first table sets a real keyboard state with
 * SetKeyboardState and calls KeyEvent::Translate, so ToAscii itself decides the character. The
 * second feeds keyEventFromTranslation each ToAscii result directly, including ones a plain
 * desktop layout rarely gives. Both tables compare all four fields through ExpectEvent, and
 * SCOPED_TRACE names the failing case.
 */
#include "os/input/key_event.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "os/input/key_event_rules.h"
#include "win/user.h"

namespace {

// Same layout GetKeyboardState fills: 256 bytes, bit 7 set for each listed virtual key, every
// other byte zero.
struct KeyState {
  BYTE bytes[256] = {};

  explicit KeyState(std::initializer_list<BYTE> down) {
    for (BYTE key : down) bytes[key] = 0x80;
  }
};

// WM_KEYDOWN data word: repeat count in bits 0-15, scan code in 16-23.
LPARAM KeyData(unsigned repeatCount, unsigned scanCode = 0x1E) {
  // The count is not masked, so callers keep it at or below 0xFFFF to stay out of the scan-code
  // bits.
  return static_cast<LPARAM>(repeatCount | scanCode << 16);
}

struct Expected {
  std::uint8_t virtualKey;
  std::uint8_t modifiers;
  std::uint8_t character;
  std::uint8_t repeat;
};

// Separate EXPECTs, so one case reports every field that differs rather than stopping at the
// first.
void ExpectEvent(const KeyEvent& event, const Expected& expected) {
  EXPECT_EQ(event.virtualKey, expected.virtualKey);
  EXPECT_EQ(event.modifiers, expected.modifiers);
  EXPECT_EQ(event.character, expected.character);
  EXPECT_EQ(event.repeat, expected.repeat);
}

class KeyEventTranslate : public ::testing::Test {
 protected:
  // Puts every key back up, so the held keys of the last case cannot reach later tests.
  void TearDown() override { SetKeyboardState(KeyState({}).bytes); }
};

// Expected repeat is the count minus one, capped at 255: 2 gives 1, 255 gives 254, 256 and 300
// both give 255. Alt drops the character. Shift, Ctrl or Alt pressed alone gives virtual key 0.
TEST_F(KeyEventTranslate, BuildsTheRecordFromTheKeyboardState) {
  struct Case {
    const char* name;
    KeyState state;
    UINT virtualKey;
    unsigned repeatCount;
    Expected expected;
  } const cases[] = {
      {"a", KeyState({}), 'A', 1, {0x41, 0, 'a', 0}},
      {"Shift+A", KeyState({VK_SHIFT}), 'A', 1, {0x41, kKeyModShift, 'A', 0}},
      {"Alt+A", KeyState({VK_MENU}), 'A', 1, {0x41, kKeyModAlt, 0, 0}},
      {"Ctrl+Alt+A", KeyState({VK_CONTROL, VK_MENU}), 'A', 1,
       {0x41, kKeyModCtrl | kKeyModAlt, 0, 0}},
      {"Shift alone", KeyState({VK_SHIFT}), VK_SHIFT, 1, {0, kKeyModShift, 0, 0}},
      {"Ctrl alone", KeyState({VK_CONTROL}), VK_CONTROL, 1, {0, kKeyModCtrl, 0, 0}},
      {"Alt alone, repeating", KeyState({VK_MENU}), VK_MENU, 30, {0, kKeyModAlt, 0, 0}},
      {"left arrow", KeyState({}), VK_LEFT, 1, {VK_LEFT, 0, 0, 0}},
      {"Shift+down arrow", KeyState({VK_SHIFT}), VK_DOWN, 1, {VK_DOWN, kKeyModShift, 0, 0}},
      {"repeat 2", KeyState({}), VK_LEFT, 2, {VK_LEFT, 0, 0, 1}},
      {"repeat 255", KeyState({}), VK_LEFT, 255, {VK_LEFT, 0, 0, 254}},
      {"repeat 256", KeyState({}), VK_LEFT, 256, {VK_LEFT, 0, 0, 255}},
      {"repeat 300", KeyState({}), 'A', 300, {0x41, 0, 'a', 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ASSERT, because with the state unset Translate would read whatever keys the previous case
    // left down.
    ASSERT_TRUE(SetKeyboardState(c.state.bytes));
    ExpectEvent(KeyEvent::Translate(c.virtualKey, KeyData(c.repeatCount)), c.expected);
  }
}

// Every answer ToAscii can give, including the ones a desktop layout only
// gives for dead keys and composed characters.
TEST(KeyEventFromTranslation, AppliesTheRulesToEachToAsciiAnswer) {
  // The cases hold references to these two states, so they must outlive the table.
  const KeyState shift({VK_SHIFT});
  const KeyState none({});
  struct Case {
    const char* name;
    const KeyState& state;
    UINT virtualKey;
    int translated;
    WORD character;
    unsigned repeatCount;
    Expected expected;
  } const cases[] = {
      {"dead key", shift, VK_OEM_7, -1, '\'', 1, {0, 0, 0, 0}},
      {"two characters", shift, VK_OEM_7, 2, '\'', 1, {0, 0, 0, 0}},
      {"no character", shift, VK_F1, 0, 'x', 1, {VK_F1, kKeyModShift, 0, 0}},
      {"one character", shift, '1', 1, '!', 3, {'1', kKeyModShift, '!', 2}},
      {"repeat count 0 is one press", none, '1', 1, '1', 0, {'1', 0, '1', 0}},
      {"repeat count 0xFFFF", none, '1', 1, '1', 0xFFFF, {'1', 0, '1', 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectEvent(keyEventFromTranslation(c.virtualKey, KeyData(c.repeatCount), c.state.bytes,
                                        c.translated, c.character),
                c.expected);
  }
}

}  // namespace
