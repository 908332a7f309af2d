// The cursor table, the system cursors and the pointer the desktop shows.
#include <algorithm>
#include <array>

#include "user/cursors/cursors.h"

namespace platform::user {
namespace {

// The only IDC_ numbers SystemCursor accepts; any other number gets key 0 and no record.
constexpr std::array kSystemCursorIds = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                         32644, 32645, 32646, 32648, 32649, 32650};
constexpr int kArrowId = 32512;

}  // namespace

CursorState& Cursors() {
  // Built once on the first call and never freed; the lock is held because SystemCursor needs
  // CursorState::mutex.
  static CursorState* state = [] {
    auto* made = new CursorState;
    std::lock_guard lock(made->mutex);
    made->current = SystemCursor(*made, kArrowId);
    return made;
  }();
  return *state;
}

std::uint64_t SystemCursor(CursorState& state, int id) {
  // Checked before the cache, so an unknown number never gets a record.
  if (std::find(kSystemCursorIds.begin(), kSystemCursorIds.end(), id) == kSystemCursorIds.end()) return 0;
  auto found = state.systemCursors.find(id);
  if (found != state.systemCursors.end()) return found->second;
  // The first request makes one shared record and caches its key, so every later request for the
  // same number returns that key.
  auto shape = std::make_shared<platform::desktop::CursorShape>();
  shape->systemId = id;
  const std::uint64_t key = state.cursors.Add(std::make_unique<CursorRecord>(CursorRecord{std::move(shape), true}));
  state.systemCursors.emplace(id, key);
  return key;
}

void ShowWantedPointer(const CursorState& state) {
  const CursorRecord* record = state.cursors.Find(state.current);
  // Visible only while displayCount is at least 0 and current names a live record;
  // ShowCursor(FALSE) from 0 gives -1 and hides it.
  platform::desktop::WantCursor(state.current, record != nullptr ? record->shape : nullptr,
                                state.displayCount >= 0 && record != nullptr);
}

}  // namespace platform::user
