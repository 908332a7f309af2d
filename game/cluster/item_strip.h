// The inventory's strip of items: the small pictures of what the player
// carries, loaded from the extras archive, drawn centred in the strip under
// the view, hit by clicks, and the jumps to an item's close view (a card of
// the starting stack) and back to where the player stood.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/rect.h"
#include "mem/mem.h"

namespace game {

class ACluster;

// The stack the items' cards are in.
inline constexpr std::int16_t kItemStack = 8;
// Waited after the ambient sound starts fading, before the jump to an item.
inline constexpr std::int16_t kItemFadeMs = 2000;
// Items are drawn this far apart.
inline constexpr std::int16_t kItemGap = 50;

// What item of each kind shows, and where it leads: its picture (tBMP), the
// variable and the values that make it visible, its card (a global id).
struct ItemKind {
  std::int16_t pictureId;
  const char* variable;
  std::int32_t value;
  std::int32_t otherValue;
  std::int32_t card;
};
inline constexpr ItemKind kItemKinds[] = {
    {101, "tCage", 1, 1, 5708},
    {102, "rRebel", 5, 6, 7544},
    {100, "aCageBook", 1, 1, 7880},
};

class AItemStrip {
 public:
  struct Item {
    MemHandle picture = 0;  // the tBMP's data, owned
    Rect pictureRect{};     // (0,0)-(width,height)
    Rect screenRect{};      // where it was last drawn
    std::int16_t kind = 0;
    bool visible = false;
  };

  AItemStrip(ACluster& cluster, const Rect& rect);
  ~AItemStrip();
  AItemStrip(const AItemStrip&) = delete;
  AItemStrip& operator=(const AItemStrip&) = delete;

  // The pictures in order of kind; a missing archive or picture leaves the
  // ones before it.
  void Load();
  // Draws the items the variables make visible, centred, 50 pixels apart.
  void Draw();
  // Blacks the strip out on screen and in the pages behind it.
  void Blank();
  // Opens the visible item under the point: true when one opened.
  bool HitTest(Point point);
  // Remembers where the player stands, fades the ambient sound and sends
  // the player to the item's card.
  void OpenItem(std::int16_t index);
  // Stops the item's sound and sends the player back.
  void ReturnFromItem();

  const std::vector<Item>& GetItems() const { return items_; }
  std::int16_t GetOpenItem() const { return openItem_; }
  bool IsLoaded() const { return loaded_; }

 private:
  void UpdateVisible();

  ACluster& cluster_;
  Rect rect_;
  bool loaded_ = false;
  std::int16_t openItem_ = -1;
  std::vector<Item> items_;
};

}  // namespace game
