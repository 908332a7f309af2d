// The stacks the game settings file names: [StackNumber] gives each stack's
// number, [StackEntry] the card a new game starts at in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file/file.h"

namespace game {

struct StackEntryPoint {
  std::string name;
  std::int16_t number = 0;
  std::int16_t entryCard = 0;  // 0 when the settings give none
};

// In the order the settings list them; stacks without a number are left out.
std::vector<StackEntryPoint> ReadStackTable(const FileSpec& settings);

}  // namespace game
