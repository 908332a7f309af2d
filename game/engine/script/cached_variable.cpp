#include "script/cached_variable.h"

namespace game {

StateValue* CachedVariable::LookUp(const ANameList& names, AStateMgr& state, std::int16_t index) {
  const char* name = names.Index2Name(index);
  if (name == nullptr) return nullptr;
  value_ = state.GetValue(name);
  namesStamp_ = names.Stamp();
  stateStamp_ = state.Stamp();
  return &*value_;
}

}  // namespace game
