#include "stack_table.h"

#include <cstring>

#include "config/config.h"
#include "report/game_report.h"

namespace game {

std::vector<StackEntryPoint> ReadStackTable(const FileSpec& settings) {
  std::vector<StackEntryPoint> table;
  char keys[4096] = "";
  // The key list stops at the last whole key that fits: the stacks past it
  // are not playable, which the player's report must say.
  if (const ConfigErr read = configGetString(&settings, "StackNumber", nullptr, keys, sizeof keys, nullptr);
      read != 0 && read != kConfigErrNoEntry)
    ReportError("ReadStackTable", read, "the stack list is too long; the stacks past it are left out");
  for (const char* key = keys; *key != '\0'; key += std::strlen(key) + 1) {
    std::int32_t number = 0;
    if (configGetInt(&settings, "StackNumber", key, &number, 1, 0x7FFF) != 0) continue;
    std::int32_t entry = 0;
    if (configGetInt(&settings, "StackEntry", key, &entry, 1, 0x7FFF) != 0) entry = 0;
    table.push_back(StackEntryPoint{key, static_cast<std::int16_t>(number), static_cast<std::int16_t>(entry)});
  }
  return table;
}

}  // namespace game
