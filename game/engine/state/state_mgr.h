// The game's variables: a writable name list and, at the same indexes, one
// shared cell per variable. A variable comes into being the first time it
// is looked up, so neither stacks nor scripts declare them. Saved games
// hold the cells as VARS 1 (12 bytes each: reference count, kind, value)
// and the names as NAME 1.
#pragma once

#include <cstdint>
#include <vector>

#include "names/name_list.h"
#include "state/state_value.h"

namespace game {

class AStateMgr {
 public:
  AStateMgr() : stamp_(NewStamp()) {}
  AStateMgr(const AStateMgr&) = delete;
  AStateMgr& operator=(const AStateMgr&) = delete;

  // The shared cell of the variable, made when the name is new. When the
  // name cannot be added the result is an unset cell of no variable: a
  // script's change is lost, but nothing fails.
  StateValue GetValue(const char* name);
  // Whether the variable exists; makes none.
  bool HasVariable(const char* name) const;

  // Reads VARS 1 and NAME 1 from the open archives into an empty manager.
  // Returns 0; the resource manager's error when VARS 1 is missing;
  // kGameErrDamaged (reported) when there are more cells than names can
  // number; else the name list's result. After any failure the variables
  // are as they were.
  std::uint16_t Load();
  // Adds VARS 1 and NAME 1 to the current archive; a VARS 1 that could
  // not be written whole is not left there.
  std::uint16_t Save() const;

  // The cell array becomes n long: old cells kept, new ones unset.
  void Grow(std::size_t n);
  std::size_t CellCount() const { return cells_.size(); }
  const ANameList& Names() const { return names_; }
  // Never the same for two managers, and renewed by Load: a cell found by
  // name stays the variable's cell for as long as the stamp stays.
  std::uint64_t Stamp() const { return stamp_; }

 private:
  std::uint64_t stamp_;
  ANameList names_;
  std::vector<StateValue> cells_;
};

}  // namespace game
