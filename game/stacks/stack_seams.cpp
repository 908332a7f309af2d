#include "stack_seams.h"

#include "report/game_report.h"

namespace game {
namespace {

StackSeams gPlain;
StackSeams* gInstalled = nullptr;

}  // namespace

void StackSeams::CloseInventoryItem() { ReportError("AInventory::CloseItem", 0, "no inventory strip yet"); }

void StackSeams::SetInventoryActive(bool active) {
  ReportError("AInventory::SetActive", active ? 1 : 0, "no inventory strip yet");
}

std::optional<std::int32_t> StackSeams::MovieTime(std::int16_t code) {
  ReportError("AMovieManager::GetMovie", code, "no movie of that code");
  return std::nullopt;
}

StackSeams& GetStackSeams() { return gInstalled != nullptr ? *gInstalled : gPlain; }

void SetStackSeams(StackSeams* seams) { gInstalled = seams; }

}  // namespace game
