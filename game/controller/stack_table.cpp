/*
 * Maps stack numbers 1 to 8 to names by their place in one table, and names back to numbers
 * without regard to case; only the starter name makes stack 8.
 */
#include "stack_table.h"

#include <strings.h>

#include <array>

namespace game {
namespace {

constexpr std::array<const char*, 8> kStackNames = {"ostak", "pstak", "rstak", "tstak",
                                                    "bstak", "gstak", "jstak", "astak"};

}  // namespace

const char* StackNameOf(std::int16_t number) {
  if (number < 1 || number > static_cast<std::int16_t>(kStackNames.size())) return nullptr;
  return kStackNames[static_cast<std::size_t>(number - 1)];
}

std::int16_t StackNumberOf(const char* name) {
  if (name == nullptr) return 0;
  for (std::size_t i = 0; i < kStackNames.size(); ++i)
    if (strcasecmp(kStackNames[i], name) == 0) return static_cast<std::int16_t>(i + 1);
  return 0;
}

std::int16_t StackNumberMadeByName(const char* name) {
  if (name == nullptr) return 0;
  if (strcasecmp(name, kStarterStackName) == 0) return kStarterStackNumber;
  const std::int16_t number = StackNumberOf(name);
  // "astak", eighth in the table, shares the starter's number 8, so it gives 0 here.
  return number == kStarterStackNumber ? 0 : number;
}

}  // namespace game
