// The cursor service the cluster hands out: the card cursors of the cursor
// manager.
#pragma once

#include "cursors/cursor_manager.h"
#include "script/cursor_services.h"

namespace game {

class CardCursors final : public CursorServices {
 public:
  void CursorClear() override { game::CursorClear(); }
  void CursorSet(std::int16_t cursorId) override { game::CursorSet(cursorId); }
};

}  // namespace game
