/*
 * Fills a VariableNames snapshot from the services and looks variables up by name through it. What
 * is found is kept together with the two stamps (CachedVariable) or a key (StepVariables), so a
 * later find with the same stamps skips the lookup.
 */
#include "script/cached_variable.h"

#include "script/script_services.h"

namespace game {

VariableNames VariableNames::Of(ScriptServices& services) {
  VariableNames where;
  where.names = services.Navigation().StackNames(NameListKind::kVariables);
  // With no stack, state stays null and both stamps stay 0.
  if (where.names == nullptr) return where;
  where.state = &services.State().Variables();
  where.namesStamp = where.names->Stamp();
  where.stateStamp = where.state->Stamp();
  return where;
}

StateValue* CachedVariable::LookUp(const VariableNames& where, std::int16_t index) {
  if (where.names == nullptr) return nullptr;
  const char* name = where.names->Index2Name(index);
  if (name == nullptr) return nullptr;
  value_ = where.state->GetValue(name);
  namesStamp_ = where.namesStamp;
  stateStamp_ = where.stateStamp;
  return &*value_;
}

std::uint64_t StepVariables::KeyFor(const VariableNames& where) {
  // A key_ of 0 means no key has been asked for yet. For example, a first call with stamps 5 and 9
  // gives key 1, the same stamps give 1 again, and any changed stamp gives 2.
  if (key_ == 0 || namesStamp_ != where.namesStamp || stateStamp_ != where.stateStamp) {
    namesStamp_ = where.namesStamp;
    stateStamp_ = where.stateStamp;
    ++key_;  // the slots are this list's alone, so its own count is enough
  }
  return key_;
}

StateValue* StepVariables::LookUp(std::uint16_t slot, std::uint64_t key, const VariableNames& where,
                                  std::int16_t index) {
  if (where.names == nullptr) return nullptr;
  const char* name = where.names->Index2Name(index);
  if (name == nullptr) return nullptr;
  Slot& kept = slots_[slot];
  kept.value = where.state->GetValue(name);
  kept.key = key;
  return &*kept.value;
}

}  // namespace game
