#include "script/cached_variable.h"

#include "script/script_services.h"

namespace game {

VariableNames VariableNames::Of(ScriptServices& services) {
  VariableNames where;
  where.names = services.StackNames(NameListKind::kVariables);
  if (where.names == nullptr) return where;
  where.state = &services.State();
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

}  // namespace game
