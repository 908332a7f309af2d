/*
 * Works out which character a key types, preferring what the desktop was seen to type and falling
 * back to a built-in US layout. LearnKeyCharacter writes a shared table under its own ranked mutex
 * and undoes Caps Lock first, so the table holds the Caps-Lock-off form. KeyCharacter reads that
 * table, falls back to UsCharacter when the entry is 0, then applies Caps Lock again by swapping
 * case.
 */
#include "user/input/key_characters.h"

#include <array>
#include <mutex>

#include "platform/lock_order.h"
#include "user/input/desktop_input.h"
#include "win/user.h"

namespace platform::user {
namespace {

// Letters of the single-byte character set that have an other-case form.
bool IsCasedLetter(BYTE c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  // Besides the ASCII letters, bytes from 0xC0 up count, leaving out 0xD7, 0xDF, 0xF7 and 0xFF.
  return c >= 0xC0 && c != 0xD7 && c != 0xDF && c != 0xF7 && c != 0xFF;
}

// Flips bit 5: 'a' (0x61) becomes 'A' (0x41), and 0xF6 becomes 0xD6.
BYTE SwapCase(BYTE c) { return IsCasedLetter(c) ? static_cast<BYTE>(c ^ 0x20) : c; }

struct UsKey {
  BYTE virtualKey;
  char plain, shifted;
};
// Keys other than letters and digits on a US keyboard.
constexpr UsKey kUsKeys[] = {
    {VK_SPACE, ' ', ' '},       {VK_RETURN, '\r', '\r'},    {VK_BACK, '\b', '\b'},
    {VK_TAB, '\t', '\t'},       {VK_ESCAPE, '\x1B', '\x1B'}, {VK_OEM_1, ';', ':'},
    {VK_OEM_PLUS, '=', '+'},    {VK_OEM_COMMA, ',', '<'},   {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'},  {VK_OEM_2, '/', '?'},       {VK_OEM_3, '`', '~'},
    {VK_OEM_4, '[', '{'},       {VK_OEM_5, '\\', '|'},      {VK_OEM_6, ']', '}'},
    {VK_OEM_7, '\'', '"'},      {VK_OEM_102, '\\', '|'},    {VK_MULTIPLY, '*', '*'},
    {VK_ADD, '+', '+'},         {VK_SUBTRACT, '-', '-'},    {VK_DECIMAL, '.', '.'},
    {VK_DIVIDE, '/', '/'},
};
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

BYTE UsCharacter(BYTE key, bool shift) {
  // A letter's virtual key equals its upper-case ASCII code, so with Shift the key itself is the
  // character.
  if (key >= 'A' && key <= 'Z') return shift ? key : static_cast<BYTE>(key - 'A' + 'a');
  // '2' with Shift reads kShiftedDigits[2], giving '@'.
  if (key >= '0' && key <= '9') return shift ? static_cast<BYTE>(kShiftedDigits[key - '0']) : key;
  // Number-pad digits ignore Shift: VK_NUMPAD0 + 7 gives '7'.
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return static_cast<BYTE>('0' + key - VK_NUMPAD0);
  for (const UsKey& entry : kUsKeys) {
    if (entry.virtualKey == key) return static_cast<BYTE>(shift ? entry.shifted : entry.plain);
  }
  return 0;
}

// What each key typed, Shift up and down, stored as without Caps Lock.
struct LearntCharacters {
  RankedMutex mutex{LockRank::kKeyCharacters};
  // Indexed by virtual key, then 0 for Shift up and 1 for Shift down; a 0 entry means nothing
  // learnt.
  std::array<std::array<BYTE, 2>, 256> characters{};
};

LearntCharacters& Learnt() {
  // Allocated once and never freed, so it stays usable while other statics are destroyed.
  static LearntCharacters* learnt = new LearntCharacters;
  return *learnt;
}

}  // namespace

BYTE KeyCharacter(BYTE virtualKey, bool shift, bool capsLock) {
  BYTE character;
  {
    LearntCharacters& learnt = Learnt();
    std::lock_guard lock(learnt.mutex);
    character = learnt.characters[virtualKey][shift ? 1 : 0];
  }
  if (character == 0) character = UsCharacter(virtualKey, shift);
  // Caps Lock turns the case of letters only, and Shift turns it back.
  return capsLock ? SwapCase(character) : character;
}

void ForgetLearntCharacters() {
  LearntCharacters& learnt = Learnt();
  std::lock_guard lock(learnt.mutex);
  learnt.characters = {};
}

void LearnKeyCharacter(BYTE virtualKey, bool shift, bool capsLock, BYTE character) {
  // A 0 is never stored, so an entry can only be cleared by ForgetLearntCharacters.
  if (character == 0) return;
  LearntCharacters& learnt = Learnt();
  std::lock_guard lock(learnt.mutex);
  // Learnt under Caps Lock, 'z' for Shift+'Y' is stored as 'Z'.
  learnt.characters[virtualKey][shift ? 1 : 0] = capsLock ? SwapCase(character) : character;
}

}  // namespace platform::user
