/*
 * Default seams that reach the cluster's inventory strip and the graphics manager directly, plus
 * the switch that lets another StackSeams take their place. GetStackSeams hands back the installed
 * object while one is set and a file-local plain instance otherwise. Every stack call therefore
 * goes through whichever object was set last.
 */
#include "stack_seams.h"

#include "cluster/cluster.h"
#include "cluster/inventory.h"
#include "report/game_report.h"

namespace game {
namespace {

StackSeams gPlain;
StackSeams* gInstalled = nullptr;

}  // namespace

namespace {

// A missing cluster or inventory is reported under the caller's place and returns null, so the
// seam method that asked does nothing.
AInventory* Inventory(const char* place) {
  AInventory* inventory = ACluster::Get() != nullptr ? ACluster::Get()->GetItemInventory() : nullptr;
  if (inventory == nullptr) ReportError(place, 0, "no inventory strip");
  return inventory;
}

}  // namespace

void StackSeams::CloseInventoryItem() {
  if (AInventory* inventory = Inventory("AInventory::CloseItem")) inventory->CloseItem();
}

void StackSeams::SetInventoryActive(bool active) {
  if (AInventory* inventory = Inventory("AInventory::SetActive")) inventory->SetActive(active ? 1 : 0);
}

GfxPort* StackSeams::CreateMemoryPort(std::int16_t width, std::int16_t height, std::int16_t depth) {
  return gfxCreateMemoryPort(width, height, depth, nullptr);
}

StackSeams& GetStackSeams() { return gInstalled != nullptr ? *gInstalled : gPlain; }

void SetStackSeams(StackSeams* seams) { gInstalled = seams; }

}  // namespace game
