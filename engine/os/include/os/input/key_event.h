// KeyEvent: the engine's four-byte record of one key message.
#pragma once

#include <cstdint>

#include "win/types.h"

// Bits of KeyEvent::modifiers (mouse events use the same bits).
inline constexpr std::uint8_t kKeyModCtrl = 1;
inline constexpr std::uint8_t kKeyModAlt = 2;
inline constexpr std::uint8_t kKeyModShift = 4;

struct KeyEvent {
  std::uint8_t virtualKey;  // 0 in an empty event
  std::uint8_t modifiers;   // kKeyMod... bits, from the keyboard state
  std::uint8_t character;   // ANSI character; 0 while Alt is down or for none
  std::uint8_t repeat;      // the message's repeat count minus 1, at most 255

  // Builds the record for a WM_KEYDOWN-style message from its virtual key
  // and data word, reading the calling thread's keyboard state. A dead key,
  // or a key that produces two characters, gives an empty event (all 0).
  static KeyEvent Translate(UINT virtualKey, LPARAM keyData);
};

static_assert(sizeof(KeyEvent) == 4, "KeyEvent is a four-byte record");
