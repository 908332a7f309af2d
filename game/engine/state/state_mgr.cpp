#include "state/state_mgr.h"

#include <cstring>
#include <string>

#include "report/game_errors.h"
#include "report/game_report.h"
#include "res/res.h"

namespace game {
namespace {

constexpr ResType kVarsType = ResTypeFromText("VARS");
constexpr std::uint16_t kStateId = 1;
// Spare cells made past a new variable, so that a run of new names does
// not grow the array each time.
constexpr std::size_t kGrowthSlack = 10;
// Cells belong to name indexes, which are signed 16-bit numbers.
constexpr std::size_t kMaxCells = 0x7FFF;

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
  const ResRef ref = resFindById(kVarsType, kStateId, 0);
  if (ref == 0) return resGetError();
  const MemHandle data = resLoad(ref, 1);
  if (data == 0) return resGetError();
  const std::int32_t size = memGetHandleSize(data);
  const std::size_t count = size > 0 ? static_cast<std::size_t>(size) / StateValue::kWordBytes : 0;
  const auto* bytes = count > 0 ? static_cast<const std::uint8_t*>(memLock(data)) : nullptr;
  if (count > 0 && bytes == nullptr) {
    resRelease(ref, 1);
    return memGetError();
  }
  std::vector<StateValue> cells(count > kMaxCells ? 0 : count);
  const char* problem = count > kMaxCells ? "more cells than variables can number" : nullptr;
  for (std::size_t i = 0; problem == nullptr && i < cells.size(); ++i) {
    std::uint8_t words[StateValue::kWordBytes];
    std::memcpy(words, bytes + i * StateValue::kWordBytes, sizeof words);
    if (!cells[i].SetWords(words)) problem = "a cell of unknown kind";
  }
  if (bytes != nullptr) memUnlock(data);
  resRelease(ref, 1);
  if (problem != nullptr) {
    ReportError("AStateMgr::Load", kGameErrDamaged, (std::string("VARS refused: ") + problem).c_str());
    return kGameErrDamaged;
  }
  cells_ = std::move(cells);
  return names_.Load(kStateId, false);
}

std::uint16_t AStateMgr::Save() const {
  const ResRef ref = resAdd(kVarsType, kStateId, nullptr);
  if (ref == 0) return resGetError();
  for (const StateValue& cell : cells_) {
    // A handle of its own while written, as a reader of the record expects.
    const StateValue shared = cell;
    std::uint8_t words[StateValue::kWordBytes];
    shared.GetWords(words);
    if (const ResErr error = resWrite(ref, words, sizeof words, -1); error != 0) return error;
  }
  return names_.Save(kStateId);
}

}  // namespace game
