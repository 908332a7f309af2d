// What a running script asks of the pointer: the card cursor.
#pragma once

#include <cstdint>

namespace game {

class CursorServices {
 public:
  virtual ~CursorServices() = default;

  // No card cursor: the pointer shows what the hover step sets next.
  virtual void CursorClear() = 0;
  virtual void CursorSet(std::int16_t cursorId) = 0;
};

}  // namespace game
