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

class CachedVariable {
 public:
  // Null when the index names no variable.
  StateValue* Find(const ANameList& names, AStateMgr& state, std::int16_t index) {
    if (value_ && namesStamp_ == names.Stamp() && stateStamp_ == state.Stamp()) return &*value_;
    return LookUp(names, state, index);
  }

 private:
  StateValue* LookUp(const ANameList& names, AStateMgr& state, std::int16_t index);

  std::uint64_t namesStamp_ = 0;
  std::uint64_t stateStamp_ = 0;
  std::optional<StateValue> value_;
};

}  // namespace game
