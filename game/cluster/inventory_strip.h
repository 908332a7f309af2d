// The strip under the view that gets the first look at the view's mouse
// and key messages, before the stack.
#pragma once

#include <cstdint>

struct TMessage;

namespace game {

class InventoryStrip {
 public:
  virtual ~InventoryStrip() = default;
  // 0 when the strip took the message (the stack does not see it).
  virtual std::int16_t HandleEvent(TMessage* message) = 0;
};

}  // namespace game
