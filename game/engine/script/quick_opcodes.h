// What the quick simple opcodes do beyond a variable's change, written once
// for the opcode table (SimpleCommand::Run) and for the parser's loop over
// decoded steps, which must mean the same.
#pragma once

#include <cstdint>

#include "script/command.h"
#include "script/script_services.h"

namespace game::quick_opcodes {

inline constexpr std::int16_t kNoCardCursor = 9000;

inline void EnableHotspot(ScriptServices& services, std::int16_t blstId, bool enable) {
  services.Navigation().EnableHotspot(static_cast<std::uint16_t>(blstId), enable);
}

// 9000 takes the card's cursor away instead of naming one.
inline void SetCursor(ScriptServices& services, std::int16_t cursorId) {
  if (cursorId == kNoCardCursor) {
    services.Cursors().CursorClear();
  } else {
    services.Cursors().CursorSet(cursorId);
  }
}

// Only the unlock that flushes the display takes time.
inline RunCost UnlockUpdate(ScriptServices& services) {
  return services.Pictures().UnlockUpdate(false) ? RunCost::kMayTakeTime : RunCost::kQuick;
}

}  // namespace game::quick_opcodes
