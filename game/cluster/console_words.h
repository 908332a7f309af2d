// The console's word table: each word's code and the kinds of the
// arguments it takes; and the help text.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace game {

struct ConsoleWord {
  const char* word;
  std::int16_t code;
  std::int16_t required;               // arguments the word needs
  std::int16_t optional;               // further arguments it accepts
  std::array<std::int16_t, 4> kinds;  // per position: 0 a number, 1 a text
};

enum ConsoleCode : std::int16_t {
  kConsoleGoto = 0,
  kConsoleGotoId = 1,
  kConsoleGoStack = 2,
  kConsoleGet = 3,
  kConsoleSet = 4,
  kConsoleUndo = 5,
  kConsoleEnable = 6,
  kConsoleDisable = 7,
  kConsoleUnvisit = 8,
  kConsolePurge = 9,
  kConsoleCompact = 10,
  kConsolePurgeCompact = 11,
  kConsoleMemory = 12,
  kConsoleFree = 13,
  kConsoleDebug = 14,
  kConsoleHotspots = 15,
  kConsoleAutosave = 16,
  kConsoleDump = 17,
  kConsoleImpatient = 18,
  kConsoleZip = 19,
  kConsoleHelp = 20,
  kConsoleFirstPicture = 21,
  kConsoleAllPictures = 63,
};

// The word compared without regard to case; null when it is no word.
const ConsoleWord* FindConsoleWord(const char* word);

// The help, one line at a time.
std::span<const char* const> ConsoleHelpLines();

// The picture words: the pictures (of b2_data.vlk) a word shows, in order.
inline constexpr std::uint16_t kConsoleFirstPictureId = 50000;
inline constexpr std::uint16_t kConsolePictureCount = 47;

}  // namespace game
