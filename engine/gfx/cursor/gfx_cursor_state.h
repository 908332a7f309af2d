// The cursor at start-up and shutdown.
#pragma once

namespace vorlak::gfx {

// The arrow, shown (level 0).
void StartCursor();
// Back to level 0 and the arrow, freeing a cursor made from a record.
void StopCursor();

}  // namespace vorlak::gfx
