// A game variable found by its index in the current stack's variable
// names, kept while those names and the state manager stay the same (their
// stamps say so), so that a script run again does not look its name up
// again.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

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

// The variables of a decoded list's variable steps, one slot per step. A
// slot keeps the variable it found under a key that stands for the names
// and the state manager it was found in: the list hands out a new key (one
// it never handed out before) whenever it is asked with other stamps than
// the last time, so a slot holding the key of the moment holds the right
// variable, and a step compares one word instead of two stamps. Runs of the
// list that take turns with other names only look their variables up again.
class StepVariables {
 public:
  struct Slot {
    std::uint64_t key = 0;  // no key (KeyFor counts from 1) until value is set
    std::optional<StateValue> value;
  };
  // A key no slot ever holds, for a run that has not asked for one yet.
  static constexpr std::uint64_t kNoKey = UINT64_MAX;

  StepVariables() = default;
  explicit StepVariables(std::size_t slots) : slots_(slots) {}

  // The key of the moment for these names (never 0 or kNoKey).
  std::uint64_t KeyFor(const VariableNames& where);
  // The first slot, for a loop that keeps it at hand for Kept.
  Slot* Slots() { return slots_.data(); }
  // The slot's variable when it was found under the key, else null.
  static StateValue* Kept(Slot* slots, std::uint16_t slot, std::uint64_t key) {
    Slot& kept = slots[slot];
    return kept.key == key ? &*kept.value : nullptr;
  }
  // Looks the variable up and keeps it under the key; null when the index
  // names no variable (or there are no names), and then nothing is kept.
  StateValue* LookUp(std::uint16_t slot, std::uint64_t key, const VariableNames& where, std::int16_t index);

 private:
  std::uint64_t namesStamp_ = 0;
  std::uint64_t stateStamp_ = 0;
  std::uint64_t key_ = 0;
  std::vector<Slot> slots_;
};

}  // namespace game
