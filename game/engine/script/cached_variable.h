// A game variable found by its index in the current stack's variable
// names, kept while those names and the state manager stay the same (their
// stamps say so), so that a script run again does not look its name up
// again.
#pragma once

#include <cstdint>
#include <optional>

#include "names/name_list.h"
#include "state/state_mgr.h"
#include "state/state_value.h"

namespace game {

class ScriptServices;

// Where variables are found at one moment: the current stack's variable
// names and the state manager, with their stamps.
struct VariableNames {
  const ANameList* names = nullptr;  // null when there is no stack
  AStateMgr* state = nullptr;
  std::uint64_t namesStamp = 0;  // stamps are never 0
  std::uint64_t stateStamp = 0;

  static VariableNames Of(ScriptServices& services);
};

class CachedVariable {
 public:
  // Null when the index names no variable (or there are no names).
  StateValue* Find(const VariableNames& where, std::int16_t index) {
    if (namesStamp_ == where.namesStamp && stateStamp_ == where.stateStamp && value_) return &*value_;
    return LookUp(where, index);
  }

 private:
  StateValue* LookUp(const VariableNames& where, std::int16_t index);

  std::uint64_t namesStamp_ = 0;
  std::uint64_t stateStamp_ = 0;
  std::optional<StateValue> value_;
};

}  // namespace game
