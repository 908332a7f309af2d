// Cursor objects and the pointer state behind SetCursor and ShowCursor.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/lock_order.h"
#include "desktop/cursor.h"
#include "platform/handle_table.h"

namespace platform::user {

struct CursorRecord {
  std::shared_ptr<const platform::desktop::CursorShape> shape;
  bool shared = false;  // a system cursor: never destroyed
};

struct CursorState {
  RankedMutex mutex{LockRank::kCursors};
  HandleTable<CursorRecord> cursors;
  std::unordered_map<int, std::uint64_t> systemCursors;  // IDC_ number to key
  std::uint64_t current = 0;
  int displayCount = 0;
};

// Made on first use, with the arrow as the current cursor.
CursorState& Cursors();

inline HCURSOR ToHcursor(std::uint64_t key) { return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(key)); }
inline std::uint64_t KeyOf(HCURSOR cursor) { return reinterpret_cast<std::uintptr_t>(cursor); }

// ---- With CursorState::mutex held ----------------------------------------
// The shared cursor of a system IDC_ number; 0 for a number that names none.
std::uint64_t SystemCursor(CursorState& state, int id);
// Tells the desktop which pointer to show now.
void ShowWantedPointer(const CursorState& state);

}  // namespace platform::user
