/*
 * Turns an entity type code into its display name, falling back to a numbered custom name.
 */
#include <cstdio>

#include "entity/entity.h"

namespace {

// Codes 7, 8, 11, 13, 14, 16, 23 and 27 have no name.
const char* const kTypeNames[] = {
    "Entity",
    "Visible Entity",
    "Application",
    "Window",
    "Window Item",
    "Main",
    "Page",
    nullptr,
    nullptr,
    "Menu Bar",
    "List",
    nullptr,
    "Timer",
    nullptr,
    nullptr,
    "Message",
    nullptr,
    "Timer Object",
    "Animation Object",
    "Feature",
    "Button",
    "Controller",
    "Main Controller",
    nullptr,
    "Message Queue",
    "Sound Handler",
    "Sound Object",
    nullptr,
    "Prototye Button",
};

}  // namespace

char* GetEntityTypeName(std::int32_t type, char* buffer, std::size_t size) {
  constexpr auto kCount = static_cast<std::int32_t>(sizeof kTypeNames / sizeof kTypeNames[0]);
  // Codes below 0, codes past the table's 29 entries, and the unnamed null entries all take the
  // custom form: 7 and 29 both give "Custom(...)" with their number.
  const char* name = type >= 0 && type < kCount ? kTypeNames[type] : nullptr;
  if (name != nullptr) std::snprintf(buffer, size, "%s", name);
  else std::snprintf(buffer, size, "Custom(%d)", static_cast<int>(type));
  return buffer;
}
