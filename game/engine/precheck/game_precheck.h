// The game's start, before the application starts: every file the game
// cannot run without must be in the program folder, then the game
// controller is made, and a machine without a sound output is refused.
#pragma once

#include <cstdint>
#include <functional>

class TMController;

namespace game {

// The files, in the order they are looked for.
inline constexpr const char* kRequiredGameFiles[] = {
    "vorlak.w32",        "menus.dll",         "velmor.ini",        "velmor.cfg",        "extras.vlk",
    "data/a_data.vlk",   "data/a_sounds.vlk", "data/b_sounds.vlk", "data/g_sounds.vlk", "data/j_sounds.vlk",
    "data/o_sounds.vlk", "data/p_sounds.vlk", "data/r_sounds.vlk", "data/t_sounds.vlk",
};

// The program's string resources of the missing-file message.
inline constexpr unsigned kMissingFilesTitleString = 1000;
inline constexpr unsigned kMissingFilesTextString = 1001;

// 0 when every file is there; 1 when one is missing, after the message
// (from the program's own strings, since the settings may be the file
// missing) has been shown. Only the first missing file is looked for.
std::int16_t CheckGameFiles();

struct GameStartSteps {
  // Makes the controller (its constructor reads the settings and applies
  // the movie library's settings fix-up); null or a throw when it cannot.
  std::function<TMController*()> makeController;
  // Whether the machine has a wave output device.
  std::function<bool()> hasWaveOut;
};

// 0 to go on, 1 to end the program. The controller made is handed back in
// *slot whatever the answer; whoever runs the program deletes it.
std::int16_t GameStart(TMController** slot, const GameStartSteps& steps);

}  // namespace game
