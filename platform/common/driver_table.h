// A backend's table of calls (the desktop's, the sound's): a version, a name,
// then nothing but call pointers. A driver fills the calls it supports and
// leaves the rest null; the generic layer completes the table from its null
// driver's and uses no table built against another version of the layout.
// Each kind of table names its calls once, in a tuple of member pointers,
// and the size check below fails the build when a call is added to the
// table but not to that list.
#pragma once

#include <cstddef>
#include <tuple>

namespace platform {

// Fills every call the driver leaves null with the fallback's; false,
// filling nothing, for a driver of another version than `version`.
template <typename Table, typename... Call>
bool CompleteDriverTable(Table& driver, const Table& fallback, int version,
                         const std::tuple<Call Table::*...>& calls) {
  static_assert(sizeof(Table) == offsetof(Table, name) + sizeof(const char*) + sizeof...(Call) * sizeof(void (*)()),
                "a driver table's call list names every call of the table");
  if (driver.version != version) return false;
  std::apply(
      [&](auto... call) {
        ((driver.*call == nullptr ? void(driver.*call = fallback.*call) : void()), ...);
      },
      calls);
  return true;
}

}  // namespace platform
