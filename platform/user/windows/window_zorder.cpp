#include "user/windows/window_zorder.h"

#include "user/windows/user_state.h"

namespace platform::user {

void RaiseChildLocked(HWND child) {
  UserState& state = State();
  Window* record = FindWindowRecord(child);
  if (record == nullptr || record->parent == nullptr) return;
  // Siblings lie in their creation order, the first on top: the child
  // takes the first place and the ones it passes move down by one.
  const std::uint64_t own = record->creationOrder;
  std::uint64_t first = own;
  state.windows.ForEach([&](std::uint64_t, const Window& sibling) {
    if (sibling.parent == record->parent && sibling.creationOrder < first) first = sibling.creationOrder;
  });
  if (first == own) return;
  state.windows.ForEach([&](std::uint64_t key, const Window& sibling) {
    if (sibling.parent == record->parent && sibling.creationOrder >= first && sibling.creationOrder < own) {
      state.windows.Find(key)->creationOrder++;
    }
  });
  record->creationOrder = first;
  ++state.layoutGeneration;
}

void RaiseChild(HWND child) {
  std::lock_guard lock(State().mutex);
  RaiseChildLocked(child);
}

}  // namespace platform::user
