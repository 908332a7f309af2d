#include "state/state_mgr.h"

#include <string>

#include "carddata/resource_bytes.h"
#include "report/game_errors.h"
#include "report/game_report.h"
#include "res/res.h"
#include "state/vars_record.h"

namespace game {
namespace {

constexpr ResType kVarsType = ResTypeFromText("VARS");
constexpr std::uint16_t kStateId = 1;
// Spare cells made past a new variable, so that a run of new names does
// not grow the array each time.
constexpr std::size_t kGrowthSlack = 10;

}  // namespace

StateValue AStateMgr::GetValue(const char* name) {
  const std::int16_t index = names_.Name2Index(name);
  if (index < 0) return StateValue();
  const auto at = static_cast<std::size_t>(index);
  if (at >= cells_.size()) Grow(at + kGrowthSlack);
  return cells_[at];
}

bool AStateMgr::HasVariable(const char* name) const { return names_.Contains(name); }

void AStateMgr::Grow(std::size_t n) {
  if (n <= cells_.size()) return;
  cells_.resize(n);
}

std::uint16_t AStateMgr::Load() {
  std::vector<std::uint8_t> bytes;
  std::uint16_t error = 0;
  if (LoadResourceBytes(kVarsType, kStateId, &bytes, &error) != ResourceLookup::kFound) return error;
  std::vector<StateValue> cells;
  if (const ReadResult read = ReadVarsRecord(bytes, &cells); !read) {
    ReportError("AStateMgr::Load", kGameErrDamaged, ("VARS refused: " + read.error()).c_str());
    return kGameErrDamaged;
  }
  // The names are read aside too: either both parts are taken or the
  // variables stay as they were.
  ANameList names;
  if (const std::uint16_t namesError = names.Load(kStateId, false); namesError != 0) return namesError;
  names_.Swap(names);
  cells_ = std::move(cells);
  // Cells found by name before this load are not the variables' cells now.
  stamp_ = NewStamp();
  return 0;
}

std::uint16_t AStateMgr::Save() const {
  if (const std::uint16_t error = AddResourceBytes(kVarsType, kStateId, EncodeVarsRecord(cells_)); error != 0)
    return error;
  return names_.Save(kStateId);
}

}  // namespace game
