// AInventory: the strip under the card view that shows what the player
// carries. It decides when the strip is usable, shown or hidden, and routes
// the clicks that open an item's close view or close it again; the strip
// (AItemStrip) draws the items and makes the jumps. The cluster gives it
// the first look at every mouse message of the frame.
//
// "aInventory" says what the strip may do: unset, nothing; 1, the strip is
// usable; 0, an item's view is open and a click under it closes the view.
// Nothing happens until "tCage" is set.
#pragma once

#include <cstdint>
#include <memory>

#include "cluster/inventory_strip.h"
#include "cluster/item_strip.h"

namespace game {

class ACluster;

// A click this far above the frame's bottom edge, or lower, closes an
// item's view.
inline constexpr std::int16_t kItemCloseBand = 40;

class AInventory final : public InventoryStrip {
 public:
  AInventory(ACluster& cluster, const Rect& stripRect, std::int16_t autoHide);
  ~AInventory() override;

  // Makes the strip and loads its items.
  void CreateStrip();
  // Deletes the strip; no item is open and nothing is shown.
  void Reset();

  std::int16_t HandleEvent(TMessage* message) override;
  // 0 when the click was the strip's.
  std::int16_t HandleClick(Point point);
  void CloseItem();

  void Show();
  void Hide();
  // The auto-hide flag: the strip hides when the pointer goes above it.
  std::int16_t GetFlag() const { return autoHide_; }
  void SetFlag(std::int16_t value) { autoHide_ = value; }
  // Off while the setup screens run.
  void SetActive(std::int16_t flag) { enabled_ = flag; }
  std::int16_t IsShown() const { return shown_; }
  std::int16_t GetOpenItem() const { return openItem_; }
  AItemStrip* GetStrip() const { return strip_.get(); }

 private:
  ACluster& cluster_;
  std::int16_t autoHide_;
  std::int16_t shown_ = 0;
  Rect stripRect_;
  std::int16_t openItem_ = 0;
  std::unique_ptr<AItemStrip> strip_;
  std::int16_t enabled_ = 1;
};

}  // namespace game
